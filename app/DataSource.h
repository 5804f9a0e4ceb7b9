#pragma once

#include "ImportMark.h"
#include "SongListSource.h"
#include "SongValuesFile.h"
#include "TempoTable.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QThread>

class AudioHandler;
class DiskIOBot;
class MoodTagQueue;
class TempoLoader;
class MusicInfoDisplayer;
class QTimer;
class SQLiteDAOMusicInfo;

// The back end of the window: the library's records, its folders, the music
// database, the analysis worker thread, the player of the current song and
// the watchdog that follows the tracking images still to be drawn. Lives on
// the GUI thread; the worker reaches it only through queued signals.
class DataSource : public SongListSource
{
    Q_OBJECT

public:
    // Period of the tracking backlog checks while images are pending.
    static constexpr int kWatchdogMs = 30000;

    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    MusicInfoList getMusicList() const override;
    MusicInfo* currentSong() const override;
    bool isPlaying() const override;
    bool hasStopped() const override;
    qreal playPosition() const override;
    void addMusicDisplayer(MusicInfoDisplayer* displayer) override;
    QStringList getMusicFolders() const override { return musicFolders; }
    void setMusicFolders(const QStringList& folders) override { musicFolders = folders; }
    void addMusicLibraryFolders(const QStringList& folders) override;
    void removeMusicLibraryFolder(const QString& folder) override;
    // Turned on once the library is loaded, the folders are walked again for
    // the files of the other formats; songs already stored are passed over.
    void setMoreFormats(bool on) override;
    QList<int> getQuadrantCounts() const override;
    int songCount() const override { return songs.size(); }
    int blacklistedCount() const override;
    QString startupNotice() const override;
    // Stops the worker and waits for its loop to end; idempotent.
    void stopWork() override;
    void setTempoShown(bool shown) override;
    void setMoodTagsWritten(bool written) override;
    // The writer of the files' mood tags while they are written, else null.
    MoodTagQueue* moodTagQueue() const { return tagQueue; }

signals:
    void hasNewTask(QString task);
    void hasResumedTask(QString task);
    void hasSongsToSkip(QStringList fileNames);
    void hasFormatChoice(bool moreFormats);

public slots:
    void play(MusicInfo* mi) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qreal percent) override;
    void setVolume(qreal v) override;
    void tooglePlayPause() override;
    void persist(MusicInfo* mi) override;
    void addMis(MusicInfoList processedMiList);
    void deleteAllSongs() override;
    bool reTrainModels() override;
    RetrainOutcome guardedReTrainModels() override;
    bool undoRetrain() override;
    bool canUndoRetrain() const override;

private slots:
    void audioHandlerFinished();
    void audioHandlerTick(qreal newPos);
    void audioHandlerGotReady(MusicInfo* mi);
    void IOBotStarted();
    void isWorkingSlot(bool isWorking, int min_left);
    void workerDone(int tasksTaken);
    void trackingWathDogTimeout();
    void temposLoaded(QList<TempoTable::Row> tempos);

private:
    void forgetLostLibrary();
    void reportGoneSongs();
    void importEnded();
    void startWorker();
    void startImport(const QString& folder);
    void resumeImport();
    void resendMissingJobs(const QStringList& folders);
    bool isInLibrary(const QString& fileName) const;
    bool isListed(const QString& fileName) const;
    // Deletes a record the library will not keep, with its row and files.
    void discard(MusicInfo* mi);
    // Announces, unlinks and deletes records, and stops them playing.
    void removeSongs(const MusicInfoList& doomed);
    void repredict(const MusicInfoList& list);
    bool storeValues(const QList<SongValues>& values);
    MusicInfoList trainableSongs() const;
    void removeStrayImages();
    int tracksLeft() const;
    void loadTempos();
    void stopTempoLoader();
    // Queues the song's tempo and current values for its file.
    void writeMoodTags(const MusicInfo* mi);
    void writeAllMoodTags();

    MusicInfoList songs;
    QPointer<AudioHandler> player;
    QList<MusicInfoDisplayer*> displayers;
    SQLiteDAOMusicInfo* dao = nullptr;
    QStringList musicFolders;
    DiskIOBot* ioBot = nullptr;
    QTimer* trackingWatchdog = nullptr;
    bool workerBusy = false;
    // The worker was stopped: its idle report does not mean its imports ended.
    bool workStopped = false;
    // Folder tasks sent to the worker; when it reports this many done, every
    // import has ended.
    int tasksSent = 0;
    // Songs whose files vanished before they were read, since the last report.
    int goneSongs = 0;
    // Songs added since the last import ended.
    int importedSongs = 0;
    bool moreFormats = false;
    // The library was loaded or its first import sent: from then on a format
    // switch turned on walks the folders again, and tempos are looked up.
    bool libraryStarted = false;
    ImportMark importMark;
    bool tempoShown = false;
    QThread tempoThread;
    TempoLoader* tempoLoader = nullptr;
    MoodTagQueue* tagQueue = nullptr;
};
