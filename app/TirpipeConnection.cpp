#include "TirpipeConnection.h"

#include "TirpipeMessage.h"

#include <QDataStream>
#include <QThread>

namespace {

// Between connection attempts while the server is not listening yet.
constexpr int kRetryPauseMs = 50;
constexpr int kAcknowledgementBytes = 2;

int msLeft(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

bool TirpipeConnection::open(const QDeadlineTimer& deadline)
{
    // The generator's socket sits in a folder of the user's own.
    const QString name = TirpipeMessage::serverPath();
    if (name.isEmpty())
        return false;
    for (;;) {
        socket.connectToServer(name, QIODevice::ReadWrite);
        if (socket.waitForConnected(msLeft(deadline)))
            return true;
        socket.abort();
        // A thread asked to stop does not wait for a server that may never come.
        if (deadline.hasExpired() || QThread::currentThread()->isInterruptionRequested())
            return false;
        QThread::msleep(unsigned(qMin(kRetryPauseMs, msLeft(deadline))));
    }
}

bool TirpipeConnection::exchange(const QString& message, const QDeadlineTimer& deadline)
{
    // The server wants the whole message within its own time limit.
    socket.write(TirpipeMessage::encode(message));
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(msLeft(deadline))) {
    }
    while (socket.bytesAvailable() < kAcknowledgementBytes &&
           socket.waitForReadyRead(msLeft(deadline))) {
    }
    if (socket.bytesAvailable() < kAcknowledgementBytes) {
        socket.abort();
        return false;
    }
    QDataStream in(&socket);
    in.setVersion(QDataStream::Qt_4_0);
    qint16 answer = 0;
    in >> answer;
    socket.disconnectFromServer();
    return in.status() == QDataStream::Ok && answer == 1;
}
