#include "TaskFile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


bool writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// True when the file is empty or its last line is complete.
bool endsWithLineFeed(int fd, off_t size)
{
    char last = '\n';
    return size <= 0 || (::pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}

} // namespace

TaskFile::TaskFile(const QString& path) : m_path(path) {}

bool TaskFile::exists() const
{
    return QFile::exists(m_path);
}

bool TaskFile::readLines(QStringList* lines) const
{
    lines->clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> parts = file.readAll().split('\n');
    if (file.error() != QFileDevice::NoError)
        return false;
    if (parts.last().isEmpty())
        parts.removeLast();
    for (const QByteArray& part : parts)
        lines->append(QString::fromUtf8(part));
    return true;
}

TaskFile::Result TaskFile::append(const QString& line) const
{
    // Created private from the start; Qt 5 cannot pass a mode to open().
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return Result::OpenFailed;
    // Also tightens a file left by an older build.
    ::fchmod(fd, S_IRUSR | S_IWUSR);

    const off_t size = ::lseek(fd, 0, SEEK_END);
    QByteArray record;
    if (!endsWithLineFeed(fd, size))
        record += '\n'; // a line torn by a crash must not swallow this task
    record += line.toUtf8();
    record += '\n';

    const bool written = size >= 0 && writeAll(fd, record);
    if (!written && size >= 0) {
        // Should this fail too, the next append still starts a line of its own.
        [[maybe_unused]] const int undone = ::ftruncate(fd, size);
    }
    ::close(fd);
    return written ? Result::Done : Result::WriteFailed;
}

TaskFile::Result TaskFile::rewrite(const QStringList& lines) const
{
    if (lines.isEmpty())
        return remove() ? Result::Done : Result::WriteFailed;

    QByteArray content;
    for (const QString& line : lines) {
        content += line.toUtf8();
        content += '\n';
    }
    // A named temporary file renamed over the old one: rename(2) replaces it in
    // one step. (QSaveFile may unlink the old file first and link the new one
    // after, which leaves a moment with no buffer at all.)
    QByteArray temporary = QFile::encodeName(m_path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Result::OpenFailed;
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, content) &&
                         ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed ||
        ::rename(temporary.constData(), QFile::encodeName(m_path).constData()) != 0) {
        ::unlink(temporary.constData());
        return Result::WriteFailed;
    }
    return Result::Done;
}

bool TaskFile::remove() const
{
    return QFile::remove(m_path) || !QFile::exists(m_path);
}
