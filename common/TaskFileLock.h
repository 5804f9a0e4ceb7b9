#pragma once

#include <QString>

// An exclusive lock on a file, held from construction to destruction. It
// excludes other processes and other threads of this one alike, and the kernel
// drops it when its holder dies, so a crashed program leaves no stale lock.
// Waits as long as the holder needs: holders only read or write small files.
class TaskFileLock
{
public:
    explicit TaskFileLock(const QString& path);
    ~TaskFileLock();
    TaskFileLock(const TaskFileLock&) = delete;
    TaskFileLock& operator=(const TaskFileLock&) = delete;

    // False when the lock file could not be opened or locked (logged at WARN).
    bool isLocked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};
