/*
 * Carries one text per local socket connection. encode() builds the bytes to send, receive()
 * gathers them on the other side and asks parse() after each read whether the message is whole,
 * and acknowledgement() builds the reply. receive() sends no reply itself, so that stays with its
 * caller. serverPath() yields a socket path only after checking the folder that holds it.
 */
#include "TirpipeMessage.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

const char* const TirpipeMessage::kServerName = "tirpipe";

namespace {

constexpr quint32 kNullString = 0xffffffffu;

} // namespace

QString TirpipeMessage::serverPath()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/affectune-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(dir);
    ::mkdir(native.constData(), S_IRWXU);
    struct stat st {};
    // A folder of the user's own that others may enter is closed again.
    if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
        ::chmod(native.constData(), S_IRWXU);
    // Looked at again because the chmod may have changed the mode, or failed. lstat does not
    // follow a symbolic link, so a link under this name counts as no folder and gives an empty
    // path.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return dir + QLatin1Char('/') + QLatin1String(kServerName);
}

QByteArray TirpipeMessage::encode(const QString& text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << text;
    return bytes;
}

QByteArray TirpipeMessage::acknowledgement()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << qint16(1);
    return bytes;
}

TirpipeMessage::Parse TirpipeMessage::parse(const QByteArray& bytes, QString& text)
{
    text.clear();
    if (bytes.size() < 4)
        return Parse::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(bytes.constData());
    // A null string is the length alone: bytes after it are as malformed as
    // bytes after a text.
    if (length == kNullString)
        return bytes.size() == 4 ? Parse::Complete : Parse::Malformed;
    // The byte count is read before anything is allocated for it.
    if (length > kMaxTextBytes || length % 2 != 0)
        return Parse::Malformed;
    // The size is at least 4 here, so the subtraction cannot wrap. "EXIT" has a length of 8: 11
    // bytes in all need more, 12 are complete, 13 are malformed.
    if (quint32(bytes.size()) - 4u < length)
        return Parse::NeedMore;
    if (quint32(bytes.size()) - 4u > length)
        return Parse::Malformed;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    in >> text;
    return in.status() == QDataStream::Ok ? Parse::Complete : Parse::Malformed;
}

bool TirpipeMessage::receive(QLocalSocket& socket, int timeoutMs, QString& text)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray bytes;
    for (;;) {
        bytes += socket.readAll();
        const Parse state = parse(bytes, text);
        if (state == Parse::Complete)
            return true;
        if (state == Parse::Malformed)
            break;
        // One clock covers all rounds, so a sender that trickles bytes cannot stretch the wait
        // past timeoutMs.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(int(left)))
            break;
    }
    // Bytes that came in after the last parse still count, so false means silence.
    bytes += socket.readAll();
    text.clear();
    return !bytes.isEmpty();
}
