#pragma once

#include "SongListSource.h"

#include <QList>
#include <QStringList>

// A data source for the song list's tests: it owns a library of records made
// by the test, plays by remembering the song, and writes every request it
// receives to `calls`. Unlike DataSource it hands out "ND" placeholders too,
// so the tests see the song list keep them out by itself.
class FakeSongListSource : public SongListSource
{
    Q_OBJECT
public:
    FakeSongListSource() = default;
    ~FakeSongListSource() override;

    // Appends a new record (owned here) to the library.
    MusicInfo* addSong(const QString& title, const QString& artist, double arousal, double valence,
                       int id = -1);
    // Removes records the way DataSource does: announced, taken out of the
    // library, deleted, then songListUpdated().
    void removeSongs(const MusicInfoList& songs);

    MusicInfoList getMusicList() const override { return library; }
    MusicInfo* currentSong() const override { return current; }
    bool isPlaying() const override { return playing; }
    void addMusicDisplayer(MusicInfoDisplayer* displayer) override;
    QStringList getMusicFolders() const override { return folders; }
    void setMusicFolders(const QStringList& folders) override;
    void addMusicLibraryFolders(const QStringList& folders) override;
    void removeMusicLibraryFolder(const QString& folder) override;
    QList<int> getQuadrantCounts() const override { return quadrantCounts; }
    int songCount() const override { return library.size(); }
    int blacklistedCount() const override { return blacklisted; }

    void play(MusicInfo* mi) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qreal percent) override;
    void setVolume(qreal v) override;
    void tooglePlayPause() override;
    void persist(MusicInfo* mi) override;
    void deleteAllSongs() override;
    bool reTrainModels() override;

    MusicInfoList library;
    MusicInfo* current = nullptr;
    bool playing = false;
    QStringList calls;
    QStringList folders;
    QList<MusicInfoDisplayer*> displayers;
    QList<int> quadrantCounts;
    int blacklisted = 0;
    // When set, the destructor signals a finished song before it goes, as a
    // player stopped on the way out might, and notes here any song it is asked to play.
    QStringList* playsWhileDeleted = nullptr;
};
