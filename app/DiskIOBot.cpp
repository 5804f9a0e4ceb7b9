#include "DiskIOBot.h"

#include "AudioHandler.h"
#include "DAOMusicInfo.h"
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
    qDeleteAll(processed);
}

double DiskIOBot::placeholderValue()
{
    return (std::rand() % 1000) / 500.0 - 1.0;
}

bool DiskIOBot::isUnderFolder(const QString& path, const QString& folder)
{
    // Folders typed on Windows reach us with backslashes; songs are stored with slashes.
    QString base = QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (path == base)
        return true;
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return path.startsWith(prefix);
}

void DiskIOBot::run()
{
    exec();
}

void DiskIOBot::addTask(QString folder)
{
    LOG_INFO() << "[DiskIOBot::addTask] Received task: " << folder;
    dropped.erase(std::remove_if(dropped.begin(), dropped.end(),
                                 [&](const QString& d) {
                                     return isUnderFolder(d, folder) || isUnderFolder(folder, d);
                                 }),
                  dropped.end());
    tasks.prepend(folder);
    work();
}

void DiskIOBot::work()
{
    emit isWorking(true, pendingCount);
    while (!tasks.isEmpty() && pendingCount <= maxPending)
        openFolder(tasks.takeFirst());
    if (tasks.isEmpty() && pendingCount == 0)
        opened.clear();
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
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                 QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && entry.fileName().endsWith(QLatin1String("mp3")))
            startSong(entry.absoluteFilePath());
        else if (entry.isDir())
            tasks.prepend(entry.absoluteFilePath());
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
    connect(handler, &AudioHandler::gotReady, this, &DiskIOBot::audioHandlerGotReady,
            Qt::DirectConnection);
}

void DiskIOBot::audioHandlerGotReady(MusicInfo* mi)
{
    LOG_INFO() << "[DiskIOBot::audioHandlerGotReady] Finished song " << mi->fileName();
    handlers.removeOne(static_cast<AudioHandler*>(sender()));
    // Without a row it gets no id, so no tracking job; the data source drops it.
    if (!isDropped(mi->fileName()))
        dao->addSong(mi);
    processed.append(mi);
    --pendingCount;
    handOverIfDue();
    if (!tasks.isEmpty() && pendingCount < maxPending)
        work();
    else
        reportState();
}

void DiskIOBot::handOverIfDue()
{
    if (processed.size() == batchSize || (tasks.isEmpty() && !processed.isEmpty())) {
        const MusicInfoList batch = processed;
        processed.clear();
        emit bathFinished(batch);
    }
}

void DiskIOBot::reportState()
{
    if (tasks.isEmpty() && pendingCount == 0)
        opened.clear();
    emit isWorking(pendingCount > 0, pendingCount);
}

void DiskIOBot::stopProcessing()
{
    for (AudioHandler* handler : qAsConst(handlers)) {
        disconnect(handler, &AudioHandler::gotReady, this, &DiskIOBot::audioHandlerGotReady);
        delete handler;
    }
    handlers.clear();
    pendingCount = 0;
    tasks.clear();
    emit isWorking(false, 0);
}

bool DiskIOBot::isDropped(const QString& fileName) const
{
    return std::any_of(dropped.begin(), dropped.end(),
                       [&](const QString& d) { return isUnderFolder(fileName, d); });
}

void DiskIOBot::dropTasks(QString folder)
{
    dropped.append(folder);
    const int before = tasks.size();
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(),
                               [&](const QString& t) { return isUnderFolder(t, folder); }),
                tasks.end());
    if (tasks.size() != before)
        LOG_INFO() << "[DiskIOBot::dropTasks] Dropped " << before - tasks.size()
                   << " waiting folders below " << folder;
}
