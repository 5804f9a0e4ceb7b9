/*
 * Finds song files below the folders it is given, starts an AudioHandler for those it takes and
 * passes the finished records on in batches. work() takes folders from `tasks`; openFolder() puts
 * sub-folders back at the front and starts the songs, whose handlers report back through the
 * slots. audioHandlerReleased() closes the loop: it lowers pendingCount and calls work() again
 * once there is room. The worker is idle when `tasks` is empty and pendingCount is zero. The list
 * of dropped folders is written from other threads too, hence its lock.
 */
#include "DiskIOBot.h"

#include "AudioHandler.h"
#include "DAOMusicInfo.h"
#include "ImportMark.h"
#include "QsLog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

DiskIOBot::DiskIOBot(DAOMusicInfo* dao) : QThread(nullptr), dao(dao) {}

DiskIOBot::~DiskIOBot()
{
    qDebug() << "DiskIOBot destructor";
    // Records not yet emitted in a batch still belong to this object; handOverIfDue() takes
    // emitted ones off the list, so they are not deleted twice.
    qDeleteAll(processed);
}

double DiskIOBot::placeholderValue()
{
    return (std::rand() % 1000) / 500.0 - 1.0;
}

bool DiskIOBot::isUnderFolder(const QString& path, const QString& folder)
{
    // Folders typed on Windows reach us with backslashes; the walk gives clean
    // absolute paths, whatever "//", "./" or ".." the folder was written with.
    const QString base = QDir::cleanPath(
        QFileInfo(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'))).absoluteFilePath());
    // Only the folder is made absolute, so `path` must be absolute already; the comparison is
    // case-sensitive.
    const QString p = QDir::cleanPath(path);
    if (p == base)
        return true;
    // The root "/" already ends in a slash; a second one would make the prefix "//", which
    // "/a.mp3" does not start with.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return p.startsWith(prefix);
}

bool DiskIOBot::takesFile(const QString& fileName, bool moreFormats)
{
    static const QStringList kMoreEndings = {QStringLiteral("flac"), QStringLiteral("ogg"),
                                             QStringLiteral("oga"), QStringLiteral("opus"),
                                             QStringLiteral("wav")};
    if (fileName.endsWith(QLatin1String("mp3")))
        return true;
    return moreFormats && std::any_of(kMoreEndings.begin(), kMoreEndings.end(),
                                      [&](const QString& end) { return fileName.endsWith(end); });
}

void DiskIOBot::setMoreFormats(bool on)
{
    LOG_INFO() << "[DiskIOBot::setMoreFormats] Formats beside MP3: " << (on ? "on" : "off");
    moreFormats = on;
}

void DiskIOBot::run()
{
    // run() executes on the new thread, the constructor does not, so the call has to be made here.
    ImportMark::watchThisThread();
    exec();
}

void DiskIOBot::addTask(QString folder)
{
    LOG_INFO() << "[DiskIOBot::addTask] Received task: " << folder;
    {
        std::lock_guard<std::mutex> lock(droppedLock);
        // A drop is lifted in both directions: with /music dropped, adding /music/a lifts it for
        // the whole of /music, and so does adding its parent.
        dropped.erase(std::remove_if(dropped.begin(), dropped.end(),
                                     [&](const QString& d) {
                                         return isUnderFolder(d, folder) ||
                                                isUnderFolder(folder, d);
                                     }),
                      dropped.end());
    }
    // Walked before, while the worker was busy: it is walked again.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (auto it = opened.begin(); it != opened.end();)
        it = !canonical.isEmpty() && isUnderFolder(*it, canonical) ? opened.erase(it)
                                                                   : std::next(it);
    tasks.prepend(folder);
    // Counted before work(), which may find nothing to read and report tasksTaken at once.
    ++tasksTaken;
    work();
}

void DiskIOBot::resumeTask(QString folder)
{
    LOG_INFO() << "[DiskIOBot::resumeTask] Resuming the import of " << folder;
    // Noted first, since addTask() may walk the folder before it returns, and openFolder() asks
    // isStoredResumedSong() about its files.
    resumed.append(folder);
    addTask(folder);
}

void DiskIOBot::skipSongs(QStringList fileNames)
{
    skipped << fileNames;
}

bool DiskIOBot::isStoredResumedSong(const QString& fileName) const
{
    // The folder test comes first, so the database is asked only about songs below a resumed
    // folder; elsewhere a stored song is read again.
    return std::any_of(resumed.begin(), resumed.end(),
                       [&](const QString& f) { return isUnderFolder(fileName, f); }) &&
           dao->hasSong(fileName);
}

// Idle: the next walk starts afresh.
void DiskIOBot::forgetWalks()
{
    opened.clear();
    resumed.clear();
    skipped.clear();
}

void DiskIOBot::reportIdle()
{
    forgetWalks();
    emit allTasksDone(tasksTaken);
}

void DiskIOBot::work()
{
    emit isWorking(true, pendingCount);
    // The limit is checked between folders, not songs: with 100 pending, a folder of 300 songs is
    // still opened and brings the count to 400.
    while (!tasks.isEmpty() && pendingCount <= maxPending)
        openFolder(tasks.takeFirst());
    if (tasks.isEmpty() && pendingCount == 0)
        reportIdle();
    emit isWorking(pendingCount > 0, pendingCount);
}

void DiskIOBot::openFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    const QString canonical = info.canonicalFilePath();
    if (opened.contains(canonical))
        return;
    opened.insert(canonical);
    // System entries too, so that a song name that is no file (a FIFO that
    // would block the reader, a dangling link) is reported, not lost unseen.
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString file = entry.absoluteFilePath();
        // Prepending puts sub-folders ahead of the waiting folders, the last by name first: of a
        // and b, b is opened before a.
        if (entry.isDir())
            tasks.prepend(file);
        else if (!takesFile(entry.fileName(), moreFormats))
            continue;
        else if (!entry.isFile())
            LOG_WARN() << "[DiskIOBot::openFolder] Skipped " << file << ": not a regular file.";
        else if (skipped.contains(file))
            LOG_WARN() << "[DiskIOBot::openFolder] Skipped " << file
                       << ": the program ended twice while reading it.";
        else if (!isStoredResumedSong(file))
            startSong(file);
    }
}

void DiskIOBot::startSong(const QString& filePath)
{
    auto* handler = new AudioHandler(filePath, -1);
    MusicInfo* mi = handler->getMusicInfo();
    mi->setArousal(placeholderValue());
    mi->setPredictedArousal(mi->arousal());
    mi->setValence(placeholderValue());
    mi->setPredictedValence(mi->valence());
    handlers.append(handler);
    ++pendingCount;
    // Direct connections run the slot to its end before the handler's emit returns, so the mark is
    // set before reading goes on and the row is written before the record is released.
    connect(handler, &AudioHandler::startsReading, this, &DiskIOBot::audioHandlerStartsReading,
            Qt::DirectConnection);
    connect(handler, &AudioHandler::gotReady, this, &DiskIOBot::audioHandlerGotReady,
            Qt::DirectConnection);
    connect(handler, &AudioHandler::released, this, &DiskIOBot::audioHandlerReleased,
            Qt::DirectConnection);
}

void DiskIOBot::audioHandlerStartsReading(MusicInfo* mi)
{
    ImportMark::setSongInHand(mi->fileName());
}

void DiskIOBot::audioHandlerGotReady(MusicInfo* mi)
{
    LOG_INFO() << "[DiskIOBot::audioHandlerGotReady] Finished song " << mi->fileName();
    // sender() is valid only while a signal is calling this slot. Once off the list, the handler
    // is no longer deleted by stopProcessing(). The early returns below only skip the row; the
    // record still reaches `processed` in audioHandlerReleased().
    handlers.removeOne(static_cast<AudioHandler*>(sender()));
    // Without a row it gets no id, so no tracking job; the data source drops it.
    if (isDropped(mi->fileName()))
        return;
    // Gone before it was read (its folder removed or unmounted): a row would
    // keep it from being read when the folder is back.
    if (!QFileInfo::exists(mi->fileName())) {
        LOG_WARN() << "[DiskIOBot::audioHandlerGotReady] " << mi->fileName()
                   << " is gone; it is not stored.";
        return;
    }
    dao->addSong(mi);
}

void DiskIOBot::audioHandlerReleased(MusicInfo* mi)
{
    ImportMark::setSongInHand(QString());
    // Only now may the record cross to the data source, which may delete it.
    processed.append(mi);
    // Lowered before the checks below, which use it to choose between opening more folders and
    // reporting idle. The batch is emitted ahead of them, so the last songs precede allTasksDone.
    --pendingCount;
    handOverIfDue();
    if (!tasks.isEmpty() && pendingCount < maxPending)
        work();
    else
        reportState();
}

void DiskIOBot::handOverIfDue()
{
    // Records arrive one at a time, so the size meets batchSize exactly. Once no folder waits,
    // each released song goes out at once, so no partial batch is left behind at the end.
    if (processed.size() == batchSize || (tasks.isEmpty() && !processed.isEmpty())) {
        const MusicInfoList batch = processed;
        processed.clear();
        emit bathFinished(batch);
    }
}

void DiskIOBot::reportState()
{
    if (tasks.isEmpty() && pendingCount == 0)
        reportIdle();
    emit isWorking(pendingCount > 0, pendingCount);
}

void DiskIOBot::stopProcessing()
{
    // Disconnected first, so that nothing a handler emits while being deleted can reach the slots,
    // which would change `handlers` during this loop.
    for (AudioHandler* handler : qAsConst(handlers)) {
        disconnect(handler, nullptr, this, nullptr);
        delete handler;
    }
    handlers.clear();
    pendingCount = 0;
    tasks.clear();
    forgetWalks();
    emit isWorking(false, 0);
}

// Songs in analysis meet the new entry in audioHandlerGotReady(). Waiting sub-folders are left to
// dropTasks(), as `tasks` belongs to the worker's thread.
void DiskIOBot::dropFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(droppedLock);
    dropped.append(folder);
}

bool DiskIOBot::isDropped(const QString& fileName) const
{
    std::lock_guard<std::mutex> lock(droppedLock);
    return std::any_of(dropped.begin(), dropped.end(),
                       [&](const QString& d) { return isUnderFolder(fileName, d); });
}

void DiskIOBot::dropTasks(QString folder)
{
    const int before = tasks.size();
    // A waiting parent stays: with /music in the list, dropping /music/a keeps that task, and its
    // walk can still start songs below /music/a. isDropped() is what leaves those unstored, once
    // dropFolder() has listed the folder.
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(),
                               [&](const QString& t) { return isUnderFolder(t, folder); }),
                tasks.end());
    if (tasks.size() != before)
        LOG_INFO() << "[DiskIOBot::dropTasks] Dropped " << before - tasks.size()
                   << " waiting folders below " << folder;
}
