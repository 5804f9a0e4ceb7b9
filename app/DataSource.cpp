#include "DataSource.h"

#include "AudioHandler.h"
#include "DiskIOBot.h"
#include "GuardedRetrain.h"
#include "MERhandler.h"
#include "MoodTagQueue.h"
#include "MusicInfoDisplayer.h"
#include "QsLog.h"
#include "RetrainStore.h"
#include "SQLiteDAOMusicInfo.h"
#include "TIRProcessSingleton.h"
#include "TaksPersistenceManager.h"
#include "TempoLoader.h"
#include "TrackingJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

bool isPlaceholder(const MusicInfo* mi)
{
    return mi->title() == QLatin1String("ND");
}

} // namespace

DataSource::DataSource(QObject* parent) : SongListSource(parent)
{
    dao = new SQLiteDAOMusicInfo();
    if (dao->startedEmptyLibrary())
        forgetLostLibrary();
    // A swap of models the last run journalled is finished before the songs load.
    else if (dao->isUsable())
        RetrainStore::recover([this](const QList<SongValues>& v) { return storeValues(v); });
    // The first call fixes the tracking client's owner thread: this one.
    TIRProcessSingleton::getInstance();
    AudioHandler::setDefaultMoodAnalysis(
        [](MusicInfo* mi) { return std::unique_ptr<SongMoodAnalysis>(new MERhandler(mi)); });
    startWorker();
    trackingWatchdog = new QTimer(this);
    connect(trackingWatchdog, &QTimer::timeout, this, &DataSource::trackingWathDogTimeout);
}

// A new library numbers its songs from 1 again, so the images, caches and
// jobs a lost one (damaged, deleted, of an older layout) left under those
// numbers would pass for the new songs'. Done before the generator starts and
// takes a job; the user's models stay, trained on the user's corrections.
void DataSource::forgetLostLibrary()
{
    if (QFile::exists(QStringLiteral("resources/tirbuffer.txt")) ||
        QFile::exists(QStringLiteral("resources/blacklist.txt")))
        LOG_WARN() << "[DataSource::forgetLostLibrary] A new library: the tracking jobs of the "
                      "last one are dropped.";
    TaksPersistenceManager().clearAll();
    MERhandler::removeAllAnalysisFiles();
    // A swap of models cut short is finished; its song values were the lost library's.
    RetrainStore::recover([](const QList<SongValues>&) { return true; });
    RetrainStore::forgetPrevious();
}

void DataSource::startWorker()
{
    ioBot = new DiskIOBot(dao);
    ioBot->moveToThread(ioBot);
    connect(ioBot, &DiskIOBot::bathFinished, this, &DataSource::addMis);
    connect(ioBot, &QThread::started, this, &DataSource::IOBotStarted);
    connect(ioBot, &DiskIOBot::isWorking, this, &DataSource::isWorkingSlot);
    connect(this, &DataSource::hasNewTask, ioBot, &DiskIOBot::addTask);
    connect(this, &DataSource::hasResumedTask, ioBot, &DiskIOBot::resumeTask);
    connect(this, &DataSource::hasSongsToSkip, ioBot, &DiskIOBot::skipSongs);
    // Queued like the tasks, so every walk sent after the choice follows it.
    connect(this, &DataSource::hasFormatChoice, ioBot, &DiskIOBot::setMoreFormats);
    connect(ioBot, &DiskIOBot::allTasksDone, this, &DataSource::workerDone);
    ioBot->start(QThread::InheritPriority);
}

DataSource::~DataSource()
{
    if (player)
        delete player.data();
    stopWork();
    stopTempoLoader();
    // Batches already queued to us are ours to delete; their songs are
    // stored, so their tags are queued now or never: the queue goes after.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    setMoodTagsWritten(false);
    delete ioBot;
    delete dao;
    qDeleteAll(songs);
}

void DataSource::stopWork()
{
    if (!ioBot || ioBot->isFinished())
        return;
    // The worker's slots run one song at a time: its loop ends after the
    // current one, and only then are its handlers touched from here.
    // Still connected: the batch of the song in hand arrives after the wait.
    ioBot->requestInterruption();
    ioBot->quit();
    ioBot->wait();
    // Its last report may still wait in the queue, where it no longer counts.
    // (No task sent this run: a resume still to send must stay marked.)
    if (tasksSent > 0 && ioBot->endedIdle() && ioBot->takenTasks() == tasksSent)
        importEnded();
    workStopped = true;
    ioBot->stopProcessing();
}

void DataSource::IOBotStarted()
{
    // Taken between the start's check and here: nothing loaded, nothing swept.
    if (!dao->isUsable())
        return;
    libraryStarted = true;
    if (!dao->isNewDatabase()) {
        qDeleteAll(songs);
        songs = dao->getAllSongs();
        removeStrayImages();
        emit newMusicsAvailable();
        if (tempoShown)
            loadTempos();
        resumeImport();
        return;
    }
    for (const QString& folder : qAsConst(musicFolders))
        startImport(folder);
}

void DataSource::setMoreFormats(bool on)
{
    if (on == moreFormats)
        return;
    moreFormats = on;
    emit hasFormatChoice(on);
    // Turned off, the songs of the other formats stay: nothing is lost.
    if (!on || !libraryStarted)
        return;
    for (const QString& folder : qAsConst(musicFolders)) {
        LOG_INFO() << "[DataSource::setMoreFormats] Walking " << folder
                   << " again for the formats beside MP3.";
        importMark.add(folder);
        ++tasksSent;
        emit hasResumedTask(folder);
    }
}

// Marked before the worker hears of it: an end at any moment after leaves
// the folder to be resumed.
void DataSource::startImport(const QString& folder)
{
    importMark.add(folder);
    ++tasksSent;
    emit hasNewTask(folder);
}

// The last run ended during an import. Its folder may not have reached the
// saved settings yet; its songs still to be read are read now, and songs it
// stored but ended before sending their jobs get them now.
void DataSource::resumeImport()
{
    const QStringList folders = importMark.folders();
    // A crash with no import going on blames no song of a later one.
    if (folders.isEmpty()) {
        importMark.clear();
        return;
    }
    resendMissingJobs(folders);
    const QStringList skipped = importMark.noteEndedRun();
    for (const QString& song : skipped) {
        LOG_WARN() << "[DataSource::resumeImport] The last two runs crashed while " << song
                   << " was being read; the import passes over it.";
        emit warning(QStringLiteral("Affectune crashed twice while reading %1, so the import "
                                    "passes over it and leaves it out of the library.")
                         .arg(QDir::toNativeSeparators(song)));
    }
    for (const QString& folder : folders) {
        LOG_INFO() << "[DataSource::resumeImport] The import of " << folder
                   << " was cut short; resuming it.";
        if (!musicFolders.contains(folder))
            musicFolders.append(folder);
        // With each folder: the worker forgets the list whenever it is idle,
        // as it is at once after a folder with nothing left to read.
        emit hasSongsToSkip(skipped);
        ++tasksSent;
        emit hasResumedTask(folder);
    }
}

void DataSource::resendMissingJobs(const QStringList& folders)
{
    TIRProcessSingleton* client = TIRProcessSingleton::getInstance();
    if (!client)
        return;
    TaksPersistenceManager store;
    QSet<int> known;
    for (const QStringList& jobs : {store.getBacklist(), store.getAll(false)}) {
        for (const QString& desc : jobs) {
            TrackingJob job;
            if (TrackingJob::parse(desc, job))
                known.insert(job.id);
        }
    }
    for (const MusicInfo* mi : qAsConst(songs)) {
        const bool inFolder = std::any_of(folders.begin(), folders.end(), [&](const QString& f) {
            return DiskIOBot::isUnderFolder(mi->fileName(), f);
        });
        // Songs that were never read have no length and never get a job.
        if (!inFolder || mi->id() < 0 || mi->duration() <= 0 || known.contains(mi->id()) ||
            QFile::exists(MERhandler::trackingImagePath(mi->id())))
            continue;
        LOG_INFO() << "[DataSource::resumeImport] Sending the job the last run did not send for "
                   << mi->fileName();
        client->sendJob(AudioHandler::trackingJob(*mi));
    }
}

MusicInfoList DataSource::getMusicList() const
{
    MusicInfoList shown;
    std::copy_if(songs.begin(), songs.end(), std::back_inserter(shown),
                 [](const MusicInfo* mi) { return !isPlaceholder(mi); });
    return shown;
}

void DataSource::addMusicLibraryFolders(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (musicFolders.contains(folder))
            continue;
        LOG_INFO() << "[DataSource::addMusicLibraryFolders] Added the dir " << folder
                   << " to the library.";
        startImport(folder);
        musicFolders.append(folder);
    }
}

void DataSource::removeMusicLibraryFolder(const QString& folder)
{
    if (!musicFolders.contains(folder))
        return;
    musicFolders.erase(
        std::remove_if(musicFolders.begin(), musicFolders.end(),
                       [&](const QString& f) { return DiskIOBot::isUnderFolder(f, folder); }),
        musicFolders.end());
    // Its songs in analysis are stored no more from now on; its waiting
    // sub-folders leave the worker's queue when it gets there.
    importMark.remove(folder);
    ioBot->dropFolder(folder);
    QMetaObject::invokeMethod(ioBot, "dropTasks", Qt::QueuedConnection, Q_ARG(QString, folder));
    MusicInfoList doomed;
    for (MusicInfo* mi : qAsConst(songs)) {
        if (DiskIOBot::isUnderFolder(mi->fileName(), folder))
            doomed.append(mi);
    }
    // Before the rows go: their ids may be given to new songs.
    QList<int> ids;
    for (const MusicInfo* mi : qAsConst(doomed))
        ids << mi->id();
    RetrainStore::forgetSongs(ids);
    for (MusicInfo* mi : qAsConst(doomed)) {
        dao->deleteSong(static_cast<quint64>(mi->id()));
        MERhandler::removeSongFiles(mi->id());
    }
    removeSongs(doomed);
    emit songListUpdated();
}

void DataSource::removeSongs(const MusicInfoList& doomed)
{
    if (doomed.isEmpty())
        return;
    // The player must not outlive its record.
    if (player && doomed.contains(player->getMusicInfo())) {
        delete player.data();
        emit playbackChanged();
    }
    emit songsAboutToBeRemoved(doomed);
    songs.erase(std::remove_if(songs.begin(), songs.end(),
                               [&](MusicInfo* mi) { return doomed.contains(mi); }),
                songs.end());
    qDeleteAll(doomed);
}

bool DataSource::isInLibrary(const QString& fileName) const
{
    return std::any_of(musicFolders.begin(), musicFolders.end(), [&](const QString& folder) {
        return DiskIOBot::isUnderFolder(fileName, folder);
    });
}

bool DataSource::isListed(const QString& fileName) const
{
    return std::any_of(songs.begin(), songs.end(),
                       [&](const MusicInfo* mi) { return mi->fileName() == fileName; });
}

void DataSource::discard(MusicInfo* mi)
{
    if (mi->id() >= 0) {
        RetrainStore::forgetSongs({mi->id()});
        dao->deleteSong(static_cast<quint64>(mi->id()));
        MERhandler::removeSongFiles(mi->id());
    }
    delete mi;
}

void DataSource::addMis(MusicInfoList processedMiList)
{
    int count = 0, gone = 0;
    for (MusicInfo* mi : qAsConst(processedMiList)) {
        if (isListed(mi->fileName())) {
            delete mi;
        } else if (!isInLibrary(mi->fileName())) {
            // Its folder left the library while the song was being analysed.
            LOG_INFO() << "[DataSource::addMis] Dropped " << mi->fileName()
                       << ", no longer in a library folder.";
            discard(mi);
        } else if (mi->id() < 0 && !QFileInfo::exists(mi->fileName())) {
            ++gone;
            delete mi;
        } else {
            songs.append(mi);
            // Only an analysis that worked gives the song its tempo: the
            // placeholders of one that failed must not pass for its mood.
            if (mi->hasTempo())
                writeMoodTags(mi);
            ++count;
        }
    }
    LOG_INFO() << "[DataSource::addMis] " << count << " added to the library.";
    goneSongs += gone;
    importedSongs += count;
    if (count > 0) {
        emit newMusicsAvailable();
        emit nNewSongs(count);
    }
}

// Once an import ended: a folder unmounted midway loses its files by the
// hundred.
void DataSource::reportGoneSongs()
{
    if (goneSongs == 0)
        return;
    const QString text =
        (goneSongs == 1
             ? QStringLiteral("1 song could not be read: its file is gone.")
             : QStringLiteral("%1 songs could not be read: their files are gone.").arg(goneSongs)) +
        QStringLiteral(" Was a music folder removed or unmounted? Its import goes on at the "
                       "next start.");
    goneSongs = 0;
    LOG_WARN() << "[DataSource::reportGoneSongs] " << text;
    emit warning(text);
}

void DataSource::addMusicDisplayer(MusicInfoDisplayer* displayer)
{
    displayers.append(displayer);
}

QList<int> DataSource::getQuadrantCounts() const
{
    QList<int> counts{0, 0, 0, 0};
    for (const MusicInfo* mi : songs) {
        if (!isPlaceholder(mi))
            ++counts[MusicInfo::quadrant(mi->valence(), mi->arousal()) - 1];
    }
    return counts;
}

int DataSource::blacklistedCount() const
{
    return TaksPersistenceManager().getBacklist().size();
}

bool DataSource::isPlaying() const
{
    return player && player->isPlaying();
}

MusicInfo* DataSource::currentSong() const
{
    return player ? player->getMusicInfo() : nullptr;
}

bool DataSource::hasStopped() const
{
    return !player || player->hasStopped();
}

qreal DataSource::playPosition() const
{
    return player ? player->position() : 0.0;
}

void DataSource::play(MusicInfo* mi)
{
    if (!mi)
        return;
    stop();
    const auto it = std::find_if(songs.begin(), songs.end(), [&](const MusicInfo* s) {
        return s->fileName() == mi->fileName();
    });
    if (it == songs.end())
        return;
    player = new AudioHandler(*it);
    for (MusicInfoDisplayer* displayer : qAsConst(displayers))
        displayer->display(*it);
    player->play();
    connect(player, &AudioHandler::playPosUpdated, this, &DataSource::audioHandlerTick);
    connect(player, &AudioHandler::finished, this, &DataSource::audioHandlerFinished);
    emit playbackChanged();
}

void DataSource::play()
{
    if (!player)
        return;
    player->play();
    emit playbackChanged();
}

void DataSource::pause()
{
    if (!player)
        return;
    player->pause();
    emit playbackChanged();
}

void DataSource::stop()
{
    if (!player)
        return;
    player->stop();
    player->deleteLater();
    emit playbackChanged();
}

void DataSource::seek(qreal percent)
{
    if (player)
        player->seek(percent);
}

void DataSource::setVolume(qreal v)
{
    if (player)
        player->setVolume(v);
}

void DataSource::tooglePlayPause()
{
    if (!player)
        return;
    if (player->isPlaying())
        player->pause();
    else
        player->play();
    emit playbackChanged();
}

void DataSource::persist(MusicInfo* mi)
{
    dao->updateSong(mi);
    writeMoodTags(mi);
}

void DataSource::setTempoShown(bool shown)
{
    if (shown == tempoShown)
        return;
    tempoShown = shown;
    if (!shown || !dao->isUsable())
        return;
    // From now on songs analysed keep their tempo in the library.
    dao->keepTempos();
    if (libraryStarted)
        loadTempos();
}

void DataSource::loadTempos()
{
    if (!tempoLoader) {
        tempoLoader = new TempoLoader(dao);
        tempoLoader->moveToThread(&tempoThread);
        connect(tempoLoader, &TempoLoader::loaded, this, &DataSource::temposLoaded);
        tempoThread.start();
    }
    QList<TempoTable::Row> wanted;
    for (const MusicInfo* mi : qAsConst(songs))
        if (mi->id() >= 0 && !mi->hasTempo())
            wanted.append({mi->id(), mi->fileName(), 0.0});
    TempoLoader* loader = tempoLoader;
    QMetaObject::invokeMethod(
        loader, [loader, wanted] { loader->load(wanted); }, Qt::QueuedConnection);
}

void DataSource::temposLoaded(QList<TempoTable::Row> tempos)
{
    QHash<int, const TempoTable::Row*> byId;
    for (const TempoTable::Row& row : qAsConst(tempos))
        byId.insert(row.id, &row);
    int given = 0;
    for (MusicInfo* mi : qAsConst(songs)) {
        // Numbers are given again after a reset or a removal: a load asked
        // for before may name another file by this song's number.
        const TempoTable::Row* row = byId.value(mi->id());
        if (row && row->fileName == mi->fileName() && !mi->hasTempo()) {
            mi->setTempo(row->bpm);
            ++given;
        }
    }
    if (given > 0)
        emit songListUpdated();
}

void DataSource::stopTempoLoader()
{
    if (!tempoLoader)
        return;
    tempoThread.requestInterruption();
    tempoThread.quit();
    tempoThread.wait();
    delete tempoLoader;
    tempoLoader = nullptr;
}

void DataSource::setMoodTagsWritten(bool written)
{
    AudioHandler::setDefaultReadsMoodTags(written);
    if (written && !tagQueue)
        tagQueue = new MoodTagQueue();
    if (!written && tagQueue) {
        delete tagQueue;
        tagQueue = nullptr;
    }
}

void DataSource::writeAllMoodTags()
{
    // A guarded retraining and its undo store every song's values at once,
    // past persist(); the files must not keep the values they replaced.
    for (const MusicInfo* mi : songs)
        writeMoodTags(mi);
}

void DataSource::writeMoodTags(const MusicInfo* mi)
{
    if (tagQueue && mi->id() >= 0)
        tagQueue->enqueue(mi->fileName(), {mi->tempo(), mi->arousal(), mi->valence()});
}

void DataSource::audioHandlerFinished()
{
    emit musicFinished();
}

void DataSource::audioHandlerTick(qreal newPos)
{
    emit musicTick(newPos);
}

void DataSource::audioHandlerGotReady(MusicInfo* mi)
{
    dao->addSong(mi);
}

int DataSource::tracksLeft() const
{
    TIRProcessSingleton* client = TIRProcessSingleton::getInstance();
    return client ? client->left4trackingAnalysis(songCount()) : 0;
}

void DataSource::isWorkingSlot(bool isWorking, int min_left)
{
    workerBusy = isWorking;
    const int left = tracksLeft();
    if (left > 0 && !trackingWatchdog->isActive())
        trackingWatchdog->start(kWatchdogMs);
    if (left == 0 && !isWorking)
        removeStrayImages();
    emit SongListSource::isWorking(left > 0 || isWorking, std::max(left, min_left));
}

void DataSource::workerDone(int tasksTaken)
{
    // A report queued before the worker took the folders sent since says
    // nothing about them.
    if (tasksTaken == tasksSent && !workStopped)
        importEnded();
}

void DataSource::importEnded()
{
    // Files gone midway, or a folder gone (unmounted, say): the folders stay
    // marked, to be walked again at a later start, when they may be back.
    QStringList kept;
    for (const QString& folder : importMark.folders())
        if (goneSongs > 0 || !QFileInfo::exists(folder))
            kept << folder;
    // The songs passed over stay so while their folders are walked again.
    if (kept.isEmpty())
        importMark.clear();
    else
        importMark.keepOnly(kept);
    reportGoneSongs();
    const int added = importedSongs;
    importedSongs = 0;
    emit importFinished(added);
}

void DataSource::trackingWathDogTimeout()
{
    const int left = tracksLeft();
    emit isWorking(left > 0, left);
    if (left == 0) {
        trackingWatchdog->stop();
        if (!workerBusy)
            removeStrayImages();
    }
}

void DataSource::removeStrayImages()
{
    if (!dao->isUsable())
        return;
    QSet<int> ids;
    for (const MusicInfo* mi : qAsConst(songs))
        ids.insert(mi->id());
    MERhandler::removeTrackingFilesExcept(ids);
}

bool DataSource::reTrainModels()
{
    if (songs.isEmpty())
        return false;
    // An import drives the library one song at a time; the retraining waits
    // for the current song, then keeps the library until every song is done.
    std::unique_lock<std::recursive_mutex> library(MERhandler::libraryMutex(), std::try_to_lock);
    if (!library.owns_lock()) {
        emit statusMessage(QStringLiteral("Waiting for the song being analysed..."));
        library.lock();
    }
    LOG_INFO() << "[DataSource::reTrainModels] Re train started.";
    const MusicInfoList usable = trainableSongs();
    bool written = false;
    int leftOut = 0;
    const bool trained = !usable.isEmpty() && MERhandler::retrainModels(usable, &written, &leftOut);
    // New models re-place every song; without them the old ones would only
    // overwrite the corrections.
    if (written) {
        repredict(songs);
        // An undo of a guarded retraining would now put back older models.
        RetrainStore::forgetPrevious();
    }
    const int shown = getMusicList().size();
    leftOut += shown - usable.size();
    if (trained && leftOut == 0) {
        LOG_INFO() << "[DataSource::reTrainModels] Re train finished.";
    } else if (written) {
        LOG_WARN() << "[DataSource::reTrainModels] Re train finished without " << leftOut
                   << " songs whose features are missing.";
        emit statusMessage(
            QStringLiteral("Retrain left out %1 of %2 songs: their features are missing.")
                .arg(leftOut)
                .arg(shown));
    } else {
        LOG_ERROR() << "[DataSource::reTrainModels] Re train failed; the songs keep their values.";
    }
    emit songListUpdated();
    return written;
}

RetrainOutcome DataSource::guardedReTrainModels()
{
    if (songs.isEmpty())
        return RetrainOutcome();
    std::unique_lock<std::recursive_mutex> library(MERhandler::libraryMutex(), std::try_to_lock);
    if (!library.owns_lock()) {
        emit statusMessage(QStringLiteral("Waiting for the song being analysed..."));
        library.lock();
    }
    LOG_INFO() << "[DataSource::guardedReTrainModels] Re train started.";
    GuardedRetrain retrain([this](const QList<SongValues>& v) { return storeValues(v); });
    const RetrainOutcome outcome = retrain.run(trainableSongs(), songs);
    LOG_INFO() << "[DataSource::guardedReTrainModels] " << outcome.message();
    if (outcome.verdict == RetrainOutcome::Kept || outcome.finishedEarlier) {
        writeAllMoodTags();
        emit songListUpdated();
    }
    return outcome;
}

bool DataSource::undoRetrain()
{
    std::lock_guard<std::recursive_mutex> library(MERhandler::libraryMutex());
    QList<SongValues> restored;
    if (!RetrainStore::undo(
            GuardedRetrain::valuesOf(songs),
            [this](const QList<SongValues>& v) { return storeValues(v); }, &restored))
        return false;
    GuardedRetrain::apply(restored, songs);
    writeAllMoodTags();
    LOG_INFO() << "[DataSource::undoRetrain] the previous models and " << restored.size()
               << " songs' values are back.";
    emit songListUpdated();
    return true;
}

bool DataSource::canUndoRetrain() const
{
    return RetrainStore::canUndo();
}

bool DataSource::storeValues(const QList<SongValues>& values)
{
    return dao->isUsable() && dao->updateClassifications(values);
}

MusicInfoList DataSource::trainableSongs() const
{
    // A song whose values cannot be paired with its own features would
    // teach the models nothing but noise; untitled songs were never read.
    MusicInfoList usable;
    for (MusicInfo* mi : songs) {
        if (isPlaceholder(mi) || mi->id() < 0)
            continue;
        if (QFile::exists(MERhandler::cacheFilePath(mi->id())) || QFile::exists(mi->fileName()))
            usable.append(mi);
    }
    return usable;
}

void DataSource::repredict(const MusicInfoList& list)
{
    for (MusicInfo* mi : list) {
        MERhandler handler(mi);
        handler.predictMood();
        persist(mi);
    }
}

void DataSource::deleteAllSongs()
{
    // Nothing the worker or the generator still does may reach what is
    // deleted now; the program ends after a reset.
    stopWork();
    if (TIRProcessSingleton* client = TIRProcessSingleton::getInstance())
        client->terminate();
    dao->deleteAllSongs();
    musicFolders.clear();
    importMark.clear();
    MERhandler::removeAllAnalysisFiles();
    MERhandler::restoreDefaultModels();
    RetrainStore::forgetPrevious();
    TaksPersistenceManager().clearAll();
}

QString DataSource::startupNotice() const
{
    return dao ? dao->startupNotice() : QString();
}
