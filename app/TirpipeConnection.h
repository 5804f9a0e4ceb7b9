#pragma once

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QString>

// One message to Curvewright over "tirpipe", from the thread that creates,
// uses and deletes the connection: connect, write the message, read the
// 16-bit acknowledgement (wire format in TirpipeMessage).
class TirpipeConnection
{
public:
    // Connects, trying again while nothing listens yet (a generator still
    // starting, or a socket file left by a dead one), until the deadline.
    bool open(const QDeadlineTimer& deadline);
    // Writes the message and waits until the deadline for the answer 1.
    bool exchange(const QString& message, const QDeadlineTimer& deadline);

private:
    QLocalSocket socket;
};
