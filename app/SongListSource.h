#pragma once

#include "MusicInfo.h"
#include "RetrainOutcome.h"

#include <QList>
#include <QObject>
#include <QStringList>

class MusicInfoDisplayer;

// The data source as the song list sees it: the library, the player, storage
// and folders, and the signals the list follows. DataSource implements it;
// tests use a stand-in. The song list owns its source.
class SongListSource : public QObject
{
    Q_OBJECT
public:
    explicit SongListSource(QObject* parent = nullptr);
    ~SongListSource() override;

    // The library in library order; the song list drops "ND" placeholders itself.
    virtual MusicInfoList getMusicList() const = 0;
    // The song being played (paused included), or null.
    virtual MusicInfo* currentSong() const = 0;
    virtual bool isPlaying() const = 0;
    // True when nothing plays and nothing is paused: no song, or the current
    // one was stopped (it stays current until its player is gone).
    virtual bool hasStopped() const { return currentSong() == nullptr; }
    // Where the current song is, in seconds; 0 without one.
    virtual qreal playPosition() const { return 0.0; }
    // Registers a view to tell when a song starts playing (not owned).
    virtual void addMusicDisplayer(MusicInfoDisplayer* displayer) = 0;

    virtual QStringList getMusicFolders() const = 0;
    // Replaces the folder list without scanning anything.
    virtual void setMusicFolders(const QStringList& folders) = 0;
    virtual void addMusicLibraryFolders(const QStringList& folders) = 0;
    virtual void removeMusicLibraryFolder(const QString& folder) = 0;
    // Whether FLAC, Ogg Vorbis, Opus and WAV files join the library beside
    // MP3s; off until told.
    virtual void setMoreFormats(bool /*on*/) {}

    // Songs per quadrant 1 to 4 by current position, "ND" placeholders left out.
    virtual QList<int> getQuadrantCounts() const = 0;
    // Records of the library, "ND" placeholders included.
    virtual int songCount() const = 0;
    virtual int blacklistedCount() const = 0;
    // What the user must hear about the library as it was found at start
    // (a damaged or read-only file); empty when there is nothing to say.
    virtual QString startupNotice() const { return QString(); }
    // Ends the background work for good, waiting for it; before the window
    // stops the tracking client, which the work may still be using.
    virtual void stopWork() {}
    // The songs' tempos read and kept (on) or left alone (off).
    virtual void setTempoShown(bool) {}
    // Tempo and mood written into the files, and read from them on import.
    virtual void setMoodTagsWritten(bool) {}

public slots:
    // Plays the library's record of mi's file; null or unknown plays nothing.
    virtual void play(MusicInfo* mi) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // A fraction of the song's length, 0 to 1.
    virtual void seek(qreal percent) = 0;
    // 0 (silent) to 1.
    virtual void setVolume(qreal v) = 0;
    virtual void tooglePlayPause() = 0;
    // Stores the song's current values.
    virtual void persist(MusicInfo* mi) = 0;
    virtual void deleteAllSongs() = 0;
    // Blocks until done; false when no model was trained (the songs then
    // keep their values).
    virtual bool reTrainModels() = 0;
    // Blocks until done: new models only when they place the songs placed
    // by hand no worse than the current ones.
    virtual RetrainOutcome guardedReTrainModels() { return RetrainOutcome(); }
    // Puts back the models and song values the last kept guarded retraining
    // replaced; false, nothing changed, when there is nothing to put back.
    virtual bool undoRetrain() { return false; }
    virtual bool canUndoRetrain() const { return false; }

signals:
    // The song being played ended by itself.
    void musicFinished();
    // Playback position of the current song, in seconds.
    void musicTick(qreal newPos);
    // A song started, paused, went on or stopped, or its player went away.
    void playbackChanged();
    // Songs were loaded or added.
    void newMusicsAvailable();
    void nNewSongs(int n);
    void isWorking(bool working, int minLeft);
    // Songs were removed, re-predicted or deleted.
    void songListUpdated();
    // A note for the status bar while a long request waits or runs.
    void statusMessage(QString text);
    // Something the user must read, shown until dismissed: the status bar's
    // notes change too soon.
    void warning(QString text);
    // The worker's import ended; `newSongs` came into the library during it.
    void importFinished(int newSongs);
    // These records leave the library and will be deleted once every
    // connection has returned: nothing may keep a pointer to them.
    void songsAboutToBeRemoved(MusicInfoList songs);
};
