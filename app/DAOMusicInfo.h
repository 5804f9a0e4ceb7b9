#pragma once

#include "MusicInfo.h"
#include "TempoTable.h"

#include <QHash>

#include <QObject>

// The music library's storage, as the data source and the analysis worker see
// it. The defaults do nothing, so a stand-in only overrides what it needs.
class DAOMusicInfo : public QObject
{
    Q_OBJECT
public:
    DAOMusicInfo() : QObject(nullptr) {}
    ~DAOMusicInfo() override;

    // A new record owned by the caller, or null when no song has this id.
    virtual MusicInfo* getSong(qint64 id);
    // One new record per stored song; the caller owns them.
    virtual MusicInfoList getAllSongs();
    // Stores a song without a row yet and gives it its id.
    virtual void addSong(MusicInfo* mi);
    // Whether a song of this file is stored.
    virtual bool hasSong(const QString& fileName);
    // Rewrites the song's row and its arousal and valence from the record.
    virtual void updateSong(MusicInfo* mi);
    // True when the library has to be rebuilt from the music folders.
    virtual bool isNewDatabase();
    virtual void deleteAllSongs();
    virtual void deleteSong(quint64 id);

    // Songs' tempos, once asked for: keepTempos makes their table, after
    // which every song added keeps its tempo there too. False when the
    // table cannot be made.
    virtual bool keepTempos();
    // Tempo by song id, of the songs that have one stored.
    virtual QHash<int, double> getTempos();
    virtual bool storeTempos(const QList<TempoTable::Row>& rows);
};
