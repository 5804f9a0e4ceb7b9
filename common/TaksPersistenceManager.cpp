#include "TaksPersistenceManager.h"

#include "QsLog.h"
#include "TaskFile.h"
#include "TaskFileLock.h"

#include <QSet>

// The public operations take the lock; the helpers below run under it and
// call each other, as the lock is not recursive.
namespace {

TaskFile buffer()
{
    return TaskFile(QStringLiteral("resources/tirbuffer.txt"));
}

TaskFile blacklist()
{
    return TaskFile(QStringLiteral("resources/blacklist.txt"));
}

// Left by the generator when it is told "EXIT": its next start knows it was
// closed, not crashed.
TaskFile exitMark()
{
    return TaskFile(QStringLiteral("resources/tirbuffer.exit"));
}

// The job the generator is running, so a crash blames that job and no other:
// the first buffer line need not be it (a job sent twice, an id-0 job's second run).
TaskFile runningMark()
{
    return TaskFile(QStringLiteral("resources/tirbuffer.running"));
}

QString lockPath()
{
    return QStringLiteral("resources/tirbuffer.txt.lock");
}

// Not a task: it would read back as other tasks, or as a blank line that
// shields the job really running from being found.
bool unfit(const QString& task)
{
    return task.isEmpty() || task.contains(QLatin1Char('\n'));
}

QStringList readBlacklist()
{
    QStringList lines;
    if (!blacklist().readLines(&lines))
        LOG_ERROR() << "[TaksPersistenceManager::getBacklist] Could not open the file "
                       "'resources/blacklist.txt' for reading.";
    LOG_INFO() << "[TaksPersistenceManager::getBacklist] Got" << lines.size()
               << " black listed tasks.";
    return lines;
}

bool appendToBlacklist(const QString& task)
{
    LOG_INFO() << "[TaksPersistenceManager::addToBlacklist] " << task;
    if (unfit(task)) {
        LOG_ERROR() << "[TaksPersistenceManager::addToBlacklist] Refused an empty task or one "
                       "that holds a line break: "
                    << task;
        return false;
    }
    switch (blacklist().append(task)) {
    case TaskFile::Result::Done:
        return true;
    case TaskFile::Result::OpenFailed:
        LOG_ERROR() << "[TaksPersistenceManager::addToBlacklist] Could not open the file "
                       "'resources/blacklist.txt' for writing.";
        break;
    case TaskFile::Result::WriteFailed:
        LOG_ERROR() << "[TaksPersistenceManager::addToBlacklist] Could not write to the file "
                       "'resources/blacklist.txt'.";
        break;
    }
    return false;
}

void removeTask(const QString& task);

// getAll's work; bufferRead tells whether the buffer could be opened.
QStringList collectTasks(bool rejectFirst, bool* bufferRead = nullptr)
{
    const QStringList blacklisted = readBlacklist();
    QSet<QString> excluded(blacklisted.begin(), blacklisted.end());

    QStringList lines;
    const bool read = buffer().readLines(&lines);
    if (bufferRead)
        *bufferRead = read;
    // No buffer is the normal state when no job waits; only one that exists
    // and cannot be read is a failure.
    if (!read && buffer().exists())
        LOG_ERROR() << "[TaksPersistenceManager::getAll] Could not open the file "
                       "'resources/tirbuffer.txt' for reading.";

    QStringList tasks;
    QString rejected;
    bool moved = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0 && rejectFirst) {
            rejected = lines.first();
            LOG_INFO() << "[TaksPersistenceManager::getAll] Rejected " << rejected;
            moved = appendToBlacklist(rejected);
            // Its copies further down are refused with it.
            excluded.insert(rejected);
        } else if (!excluded.contains(lines.at(i))) {
            tasks << lines.at(i);
        }
    }
    // Dropped from the buffer only once it is safe in the blacklist, so a
    // failed write cannot make the job vanish from both files.
    if (moved && !rejected.isEmpty())
        removeTask(rejected);

    LOG_INFO() << "[TaksPersistenceManager::getAll] Got" << tasks.size() << " tasks.";
    return tasks;
}

void removeTask(const QString& task)
{
    bool read = false;
    const QStringList tasks = collectTasks(false, &read);
    LOG_INFO() << "[TaksPersistenceManager::remove] Removing " << task;
    // A buffer that exists but cannot be read would be rewritten empty.
    if (!read && buffer().exists()) {
        LOG_ERROR() << "[TaksPersistenceManager::remove] Could not rewrite the file "
                       "'resources/tirbuffer.txt'; it is left as it was.";
        return;
    }

    QStringList kept;
    for (const QString& other : tasks) {
        if (other == task)
            continue;
        LOG_INFO() << "[TaksPersistenceManager::persist] " << other;
        kept << other;
    }
    if (buffer().rewrite(kept) != TaskFile::Result::Done) {
        LOG_ERROR() << "[TaksPersistenceManager::remove] Could not rewrite the file "
                       "'resources/tirbuffer.txt'; it is left as it was.";
        return;
    }
    LOG_INFO() << "[TaksPersistenceManager::remove] Removed " << task << " and maitained "
               << kept.size() << "tasks on the buffer";
}

} // namespace

void TaksPersistenceManager::persist(const QString& task)
{
    LOG_INFO() << "[TaksPersistenceManager::persist] " << task;
    if (unfit(task)) {
        LOG_ERROR() << "[TaksPersistenceManager::persist] Refused an empty task or one that "
                       "holds a line break: "
                    << task;
        return;
    }
    const TaskFileLock lock(lockPath());
    switch (buffer().append(task)) {
    case TaskFile::Result::Done:
        break;
    case TaskFile::Result::OpenFailed:
        LOG_ERROR() << "[TaksPersistenceManager::persist] Could not open the file "
                       "'resources/tirbuffer.txt' for writing.";
        break;
    case TaskFile::Result::WriteFailed:
        LOG_ERROR() << "[TaksPersistenceManager::persist] Could not write to the file "
                       "'resources/tirbuffer.txt'.";
        break;
    }
}

void TaksPersistenceManager::addToBlacklist(const QString& task)
{
    const TaskFileLock lock(lockPath());
    appendToBlacklist(task);
}

QStringList TaksPersistenceManager::getBacklist()
{
    const TaskFileLock lock(lockPath());
    return readBlacklist();
}

QStringList TaksPersistenceManager::getAll(bool rejectFirst)
{
    const TaskFileLock lock(lockPath());
    return collectTasks(rejectFirst);
}

void TaksPersistenceManager::remove(const QString& task)
{
    const TaskFileLock lock(lockPath());
    removeTask(task);
}

void TaksPersistenceManager::clearAll()
{
    const TaskFileLock lock(lockPath());
    buffer().remove();
    blacklist().remove();
    exitMark().remove();
    runningMark().remove();
}

void TaksPersistenceManager::setRunningMark(const QString& task, const QString& note)
{
    const TaskFileLock lock(lockPath());
    if (runningMark().rewrite({task, note}) != TaskFile::Result::Done)
        LOG_ERROR() << "[TaksPersistenceManager::setRunningMark] Could not write the file "
                       "'resources/tirbuffer.running'.";
}

void TaksPersistenceManager::clearRunningMark()
{
    const TaskFileLock lock(lockPath());
    runningMark().remove();
}

QString TaksPersistenceManager::takeRunningMark(QString* note)
{
    const TaskFileLock lock(lockPath());
    QStringList lines;
    const bool found = runningMark().readLines(&lines);
    if (note)
        *note = lines.value(1);
    if (!found)
        return {};
    runningMark().remove();
    return lines.value(0);
}

void TaksPersistenceManager::setExitMark()
{
    const TaskFileLock lock(lockPath());
    if (exitMark().append(QStringLiteral("EXIT")) != TaskFile::Result::Done)
        LOG_ERROR() << "[TaksPersistenceManager::setExitMark] Could not write the file "
                       "'resources/tirbuffer.exit'.";
}

bool TaksPersistenceManager::takeExitMark()
{
    const TaskFileLock lock(lockPath());
    const TaskFile mark = exitMark();
    return mark.exists() && mark.remove();
}
