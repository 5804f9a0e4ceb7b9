#include "TaskFileLock.h"

#include "QsLog.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TaskFileLock::TaskFileLock(const QString& path)
{
    // The lock file stays once made: deleting a locked file would let the next
    // comer lock a fresh one while the old holder still works.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                  S_IRUSR | S_IWUSR);
    if (m_fd >= 0) {
        ::fchmod(m_fd, S_IRUSR | S_IWUSR);
        int rc;
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        m_locked = rc == 0;
    }
    if (!m_locked)
        LOG_WARN() << "[TaskFileLock::TaskFileLock] Going on without the lock: could not lock"
                   << path;
}

TaskFileLock::~TaskFileLock()
{
    // Closing the last descriptor of the file releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}
