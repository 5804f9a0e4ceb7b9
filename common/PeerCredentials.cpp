/*
 * Asks the kernel who is at the other end of a socket and treats a failed or short answer as a
 * foreign user.
 */
#include "PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

bool PeerCredentials::isOwnUser(qintptr descriptor, uint* peerUid)
{
    ucred peer{};
    // A zeroed uid would mean root, so start from the invalid one.
    peer.uid = uid_t(-1);
    socklen_t size = sizeof peer;
    const bool known = descriptor >= 0 &&
                       ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
                       size == sizeof peer;
    if (peerUid)
        *peerUid = known ? uint(peer.uid) : uint(-1);
    return known && peer.uid == ::geteuid();
}
