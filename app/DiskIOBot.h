#pragma once

#include "MusicInfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <mutex>

class AudioHandler;
class DAOMusicInfo;

// The background thread that turns music folders into analysed songs: it
// walks each folder depth-first, lets one tag reader per music file read, analyse
// and report its song, stores every song, and hands finished songs to the
// data source in batches. The owner moves it to itself, so its slots run on
// its own thread; its fields are touched only there, or after its loop ended.
class DiskIOBot : public QThread
{
    Q_OBJECT

public:
    // The database is not owned and must outlive the thread's loop.
    explicit DiskIOBot(DAOMusicInfo* dao);
    ~DiskIOBot() override;

    // A placeholder position: -1.0 to 0.998 in steps of 0.002.
    static double placeholderValue();
    // Whether `path` is `folder` itself or lies below it (a separator follows
    // the folder's name, so "/music/ab" is not below "/music/a").
    static bool isUnderFolder(const QString& path, const QString& folder);
    // Whether the walk takes a file of this name: one ending in "mp3", case
    // as it stands and no dot needed, and with `moreFormats` one ending in
    // "flac", "ogg", "oga", "opus" or "wav" by the same rule.
    static bool takesFile(const QString& fileName, bool moreFormats);

    // Any thread: `folder` left the library. Its songs still in analysis are
    // passed on unstored (no row, no id, no tracking job), to be dropped,
    // until the folder is added again.
    void dropFolder(const QString& folder);

    // Once the thread's loop ended: whether nothing was left to walk or read,
    // and how many folder tasks it had taken.
    bool endedIdle() const { return tasks.isEmpty() && pendingCount == 0; }
    int takenTasks() const { return tasksTaken; }

signals:
    void bathFinished(MusicInfoList processedMiList);
    void isWorking(bool working, int pending);
    // Every folder task taken so far is done: `tasksTaken` counts them, so the
    // receiver can tell whether tasks it sent since are among them.
    void allTasksDone(int tasksTaken);

public slots:
    void addTask(QString folder);
    // Walks a folder whose import was cut short: its songs already stored
    // are passed over, not analysed again.
    void resumeTask(QString folder);
    // Songs a resumed walk passes over (they ended earlier runs), until idle.
    void skipSongs(QStringList fileNames);
    // Walks from now on take the other formats too, or MP3s only again.
    void setMoreFormats(bool on);
    void work();
    void stopProcessing();
    // Forgets the waiting sub-folders of a folder that left the library.
    void dropTasks(QString folder);

private slots:
    void audioHandlerStartsReading(MusicInfo* mi);
    void audioHandlerGotReady(MusicInfo* mi);
    // The reader no longer uses the record: it may leave this thread.
    void audioHandlerReleased(MusicInfo* mi);

protected:
    void run() override;

private:
    void openFolder(const QString& path);
    void startSong(const QString& filePath);
    void handOverIfDue();
    void reportState();
    void reportIdle();
    bool isDropped(const QString& fileName) const;
    bool isStoredResumedSong(const QString& fileName) const;
    void forgetWalks();

    int batchSize = 10;
    int tasksTaken = 0;
    int pendingCount = 0;
    int maxPending = 100;
    bool moreFormats = false;
    QStringList tasks;
    MusicInfoList processed;
    QList<AudioHandler*> handlers;
    DAOMusicInfo* dao;
    // Folders opened since the worker was last idle, by canonical path, so a
    // link back up the tree is not walked forever.
    QSet<QString> opened;
    // Folders being resumed, until the worker is idle.
    QStringList resumed;
    QStringList skipped;
    mutable std::mutex droppedLock;
    QStringList dropped;
};
