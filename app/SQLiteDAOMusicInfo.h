#pragma once

#include "DAOMusicInfo.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// The music library in the SQLite file "resources/mood.db", on Qt's default
// connection. The GUI thread and the analysis worker share the one connection,
// so every public operation runs whole under the mutex.
class SQLiteDAOMusicInfo : public DAOMusicInfo
{
    Q_OBJECT
public:
    // Opens the file, and creates the schema for a new file or an older version.
    SQLiteDAOMusicInfo();
    ~SQLiteDAOMusicInfo() override;

    MusicInfo* getSong(qint64 id) override;
    MusicInfoList getAllSongs() override;
    void addSong(MusicInfo* mi) override;
    void updateSong(MusicInfo* mi) override;
    bool isNewDatabase() override;
    void deleteAllSongs() override;
    void deleteSong(quint64 id) override;

    // 1, -1 or 0 as a is above, below or equal to b, comparing only the
    // dot-separated parts both have: "0.1" equals "0.1.5".
    static qint8 compareVersions(const QString& a, const QString& b);

    static const QString schemaVersion;

private:
    void createDatabase();
    QString getDatabaseVersion();
    // The id of a name in the artists or genres table, inserted when new;
    // -1 for a blank name. Names match ignoring case and spacing.
    int getOrInsertId(const QString& entity, const QString& name);
    int getArtistId(const QString& name);
    int getGenreId(const QString& name);
    // Artist and genre ids of a song, blank names standing for "ND".
    void artistAndGenreIds(const MusicInfo* mi, int* artistId, int* genreId);

    // Steps of addSong and updateSong; failures are logged. insertSongRow
    // tells whether the song row was stored.
    bool insertSongRow(const MusicInfo* mi, int id, int artistId, int genreId);
    void insertClassification(int id, int axis, double predicted, double current);
    void updateClassification(const MusicInfo* mi, int axis, double predicted, double current);

    QSqlQuery newQuery() const;
    // Runs a statement whose outcome does not matter (BEGIN, COMMIT).
    void execUnchecked(const QString& statement);
    // Runs a statement, logging a failure at ERROR under the operation's prefix.
    bool execLogged(QSqlQuery& query, const char* prefix);
    bool execLogged(const QString& statement, const char* prefix);

    QString dbPath;
    QString dbVersion;
    bool opened;
    bool created;
    QSqlDatabase database;
    QMutex mutex;
};
