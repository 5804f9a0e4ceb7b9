/*
 * Carries a termination signal from the signal handler to the Qt event loop over a socket pair.
 * onSignal() writes the signal's number as one byte to g_sockets[0]; the notifier sees
 * g_sockets[1] become readable, and readSignal() takes the byte and emits terminationRequested().
 * The pair is global because a handler is given no object to work on. It is made before the
 * handlers are installed and closed after they are removed.
 */
#include "TerminationWatcher.h"

#include "QsLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_sockets[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int number)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    // Nothing else is safe in a signal handler; a full socket drops a repeat.
    [[maybe_unused]] const ssize_t n = ::write(g_sockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationWatcher::TerminationWatcher(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_sockets) != 0) {
        LOG_WARN() << "[TerminationWatcher] cannot watch for termination signals";
        return;
    }
    notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationWatcher::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that can be resumed go on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) {
        // Started under nohup or in the background of a script: keep ignoring.
        struct sigaction old = {};
        if (::sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(number, &action, nullptr) == 0)
            installed.append(number);
    }
}

TerminationWatcher::~TerminationWatcher()
{
    // Signals found ignored at the start are not in the list and stay ignored.
    for (int number : qAsConst(installed))
        std::signal(number, SIG_DFL);
    for (int& fd : g_sockets) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// Takes one byte a call; the notifier fires again while more are waiting.
void TerminationWatcher::readSignal()
{
    char byte = 0;
    if (::read(g_sockets[1], &byte, 1) != 1)
        return;
    LOG_INFO() << "[TerminationWatcher] Signal " << int(byte) << " received: closing.";
    emit terminationRequested(int(byte));
}
