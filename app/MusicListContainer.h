#pragma once

#include "MusicInfo.h"
#include "RetrainOutcome.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <memory>

class MusicInfoDisplayer;
class MusicInfoIterator;
class SongListSource;
class UpdatableMusicLister;

// The controller between the views and the data source: it keeps the library,
// the base list the search applies to (the library or the last proximity
// playlist) and the list on show, builds the playlists, drives next, previous
// and shuffle, and gives every registered view the list on show whenever it
// changes. Records stay with the data source; views are not owned.
class MusicListContainer : public QObject
{
    Q_OBJECT
public:
    // Takes over the data source and starts from its library at this moment.
    explicit MusicListContainer(std::unique_ptr<SongListSource> source, QObject* parent = nullptr);
    ~MusicListContainer() override;

    void addMusicLister(UpdatableMusicLister* lister);
    void addMusicDisplayer(MusicInfoDisplayer* displayer);
    // The view that orders next and previous, or null for the list's own order.
    void setMusicIterator(MusicInfoIterator* iterator);

    // The whole library in library order, without "ND" placeholders.
    MusicInfoList getMusicList() const;

    // Most songs of a point playlist; negative for no limit.
    int playlistN() const;
    void setPlaylistN(int n);
    // A song is near only when its distance is strictly below this.
    double playlistThreshold() const;
    void setPlaylistThreshold(double threshold);

    void setMusicFolders(const QStringList& folders);
    // FLAC, Ogg Vorbis, Opus and WAV files imported beside MP3s, or not.
    void setMoreFormats(bool on);
    QStringList getMusicFolders() const;
    void addMusicLibraryFolders(const QStringList& folders);
    void removeMusicLibraryFolders(const QStringList& folders);
    QList<int> getQuadrantCounts() const;
    int songCount() const;
    QString startupNotice() const;
    int blacklistedCount() const;

    // The search's bpm terms and the songs' tempos, on or off.
    void setTempoShown(bool shown);
    // Tags written into the files and read on import, on or off.
    void setMoodTagsWritten(bool written);

    MusicInfo* currentSong() const;
    bool isPlaying() const;
    // True when no song is loaded.
    bool isStopped() const;
    bool isShuffleOn() const;
    // No song, or the current one was stopped rather than paused.
    bool hasStopped() const;
    // Where the current song is, in seconds.
    qreal playPosition() const;
    // Songs next and previous can go to (the list on show).
    int shownCount() const;

signals:
    void musicTick(qreal newPos);
    void nNewSongs(int n);
    void isWorking(bool working, int minLeft);
    void songListUpdated();
    // Playing, paused or stopped changed, another song started, or shuffle turned.
    void playbackChanged();
    // A jump in the current song, as a fraction of its length.
    void seeked(qreal percent);
    // The list on show was handed to the views again.
    void shownListChanged();
    void allFiltersCleared();
    void statusMessage(QString text);
    void warning(QString text);
    void importFinished(int newSongs);

public slots:
    // The library changed: fetch it again.
    void updateMusicList();
    // Every edit of the search text.
    void updateFilder(QString text);
    void notifyMusicListers(bool doSort);
    void notifyMusicListers();
    // Takes records the data source is about to delete out of every list.
    void forgetSongs(MusicInfoList songs);

    void persist(MusicInfo* mi);
    void deleteAllSongs();
    bool reTrainModels();
    RetrainOutcome guardedReTrainModels();
    bool undoRetrain();
    bool canUndoRetrain() const;
    // Stops the background analysis for good (the window's close).
    void shutdown();
    void resetClassifications();
    void resetClassificationOf(MusicInfo* mi);
    void clearAllFilters();

    void play(MusicInfo* mi);
    void play();
    void pause();
    void stop();
    void seek(qreal percent);
    void setVolume(qreal v);
    void tooglePlayPause();
    void backward();
    void foward();
    void toogleShuffle();

    void filterByProximityToPoint(qreal ar, qreal va);
    void filterByProximityToPointList(QList<QPointF> list);

private slots:
    void dsMusicTick(qreal newPos);
    void dsUpdatedSongList();

private:
    void connectSource();
    MusicInfoList fetchLibrary() const;
    void useLibraryAsBase();
    void showPlaylist(const MusicInfoList& playlist);
    // The error of a tempo term that is not one, or empty.
    // fromBase: filter the base list even when text extends the last one.
    QString applySearch(const QString& text, bool fromBase = false);
    // Puts a song moved on both axes back and stores it; true when it moved.
    bool resetIfMoved(MusicInfo* mi);
    MusicInfo* nextSong() const;
    MusicInfo* previousSong() const;
    int shuffledPosition() const;

    std::unique_ptr<SongListSource> dataSource;
    MusicInfoList allSongs;
    MusicInfoList baseList;
    MusicInfoList shownList;
    QList<UpdatableMusicLister*> listers;
    QString filterText;
    bool shuffle = false;
    bool tempoTerms = false;
    bool searchErrorShown = false;
    bool firstUpdate = true;
    // Whether baseList is the library, so library changes reach it.
    bool baseIsLibrary = true;
    // Every caller is on the main thread; recursion lets a view call back
    // into the list while it is being notified.
    mutable QRecursiveMutex listMutex;
    MusicInfoIterator* musicIterator = nullptr;
    int m_playlistN;
    double m_playlistThreshold;
};
