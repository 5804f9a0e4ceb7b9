#pragma once

#include <QtGlobal>

// The user at the other end of a connected local socket, as the kernel
// recorded it when the connection was made (SO_PEERCRED): a peer cannot
// claim to be someone else, whatever the socket file's modes let through.
class PeerCredentials
{
public:
    // Whether the peer on `descriptor` runs as this process's effective user.
    // False when the kernel cannot tell; `peerUid`, when given, receives the
    // peer's user id (or -1 as unsigned when unknown).
    static bool isOwnUser(qintptr descriptor, uint* peerUid = nullptr);
};
