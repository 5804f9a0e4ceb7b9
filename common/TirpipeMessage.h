#pragma once

#include <QByteArray>
#include <QString>

class QLocalSocket;

// The "tirpipe" wire format both programs speak, one message per connection:
// the text as Qt's data stream (version Qt_4_0) writes a QString (a 32-bit
// big-endian byte count, then UTF-16 big-endian code units), answered by a
// big-endian qint16 1.
class TirpipeMessage
{
public:
    static const char* const kServerName; // "tirpipe"
    // Where both programs find the socket: "tirpipe" in a folder of the
    // user's own (QDir::tempPath() + "/affectune-" + uid, mode 0700), so no
    // other user can take the name. Empty when that folder is not safely
    // ours (another owner, or open to others).
    static QString serverPath();
    // Longer messages are refused unread: a job is a path and two numbers.
    static constexpr quint32 kMaxTextBytes = 1u << 20;

    static QByteArray encode(const QString& text);
    static QByteArray acknowledgement();

    enum class Parse { Complete, NeedMore, Malformed };
    // Whether `bytes` holds one whole message and nothing more, and its text
    // when it does.
    static Parse parse(const QByteArray& bytes, QString& text);

    // Server side: waits up to `timeoutMs` in all for one whole message.
    // False when nothing at all arrived; a message that stays incomplete or
    // is malformed reads as an empty text.
    static bool receive(QLocalSocket& socket, int timeoutMs, QString& text);
};
