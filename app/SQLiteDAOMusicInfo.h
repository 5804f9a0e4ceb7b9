#pragma once

#include "DAOMusicInfo.h"
#include "SongValuesFile.h"
#include "ThreadConnections.h"

#include <QSqlDatabase>
#include <QString>

#include <mutex>

class QSqlQuery;

// The music library in the SQLite file "resources/mood.db". The GUI thread and
// the analysis worker each use a connection of their own (the constructing
// thread Qt's default one), and every public operation runs whole under the
// mutex, as one transaction when it writes.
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
    bool hasSong(const QString& fileName) override;
    void updateSong(MusicInfo* mi) override;
    // Both classification rows of every song listed, in one transaction;
    // false when it was not stored.
    bool updateClassifications(const QList<SongValues>& values);
    bool isNewDatabase() override;
    // A new, empty library was written (not only attempted, as on a file
    // that cannot be opened): nothing an earlier library left is anyone's now.
    bool startedEmptyLibrary();
    // What to tell the user when the library file exists but cannot be read
    // now (held locked by another program, no permission); empty otherwise.
    // Such a file is left as it is, and no program should work on it.
    static QString unreadableReason();
    // False when the file could not be read at start: nothing may be taken
    // from what it returns (an empty list is no empty library).
    bool isUsable() const { return usable; }
    // What the user must be told about the library file found at start: set
    // aside because it was damaged, or read-only. Empty when all is well.
    QString startupNotice() const { return notice; }
    void deleteAllSongs() override;
    void deleteSong(quint64 id) override;
    bool keepTempos() override;
    QHash<int, double> getTempos() override;
    bool storeTempos(const QList<TempoTable::Row>& rows) override;

    // 1, -1 or 0 as a is above, below or equal to b, comparing the
    // dot-separated parts both have as numbers: "0.1" equals "0.1.5",
    // "0.1.10" is above "0.1.5".
    static qint8 compareVersions(const QString& a, const QString& b);

    static const QString schemaVersion;

private:
    static QString unreadableNotice(const QString& why);
    void createDatabase();
    // The highest version recorded in db_info, "0.0" when there is none.
    QString getDatabaseVersion();
    // The id of a name in the artists or genres table, inserted when new;
    // -1 for a blank name. Names match ignoring case and spacing.
    int getOrInsertId(const QString& entity, const QString& name);
    // The id of a stored name spelled exactly as name, or -1.
    int findExactName(const QString& entity, const QString& name);
    int getArtistId(const QString& name);
    int getGenreId(const QString& name);
    // Artist and genre ids of a song, blank names standing for "ND".
    void artistAndGenreIds(const MusicInfo* mi, int* artistId, int* genreId);

    // Steps of addSong and updateSong; failures are logged, and the inserts
    // tell whether their row was stored.
    bool isStored(const QString& fileName);
    int nextSongId();
    bool insertSongRow(const MusicInfo* mi, int id, int artistId, int genreId);
    bool insertClassification(int id, int axis, double predicted, double current);
    bool updateClassification(int id, int axis, double predicted, double current,
                              const char* prefix);
    // The song's tempo row, when the library keeps tempos and it has one.
    bool insertTempo(const MusicInfo* mi, int id);

    // The calling thread's connection, opened on its first use.
    QSqlDatabase connection();
    QSqlQuery newQuery();
    // Runs a statement whose outcome does not matter (a line of the script).
    void execUnchecked(const QString& statement);
    // Runs a statement, logging a failure at ERROR under the operation's prefix.
    bool execLogged(QSqlQuery& query, const char* prefix);
    bool execLogged(const QString& statement, const char* prefix);

    QString dbPath;
    QString notice;
    QString dbVersion;
    bool usable = true;
    bool opened;
    bool created;
    // Whether the file holds the tempo table (made by keepTempos).
    bool tempoTable = false;
    ThreadConnections connections;
    // Transaction scopes open under the mutex: look-ups join their caller's.
    int transactionDepth = 0;
    // A std::mutex: Qt 5's QMutexLocker locks inside QtCore, out of
    // ThreadSanitizer's sight, which then reports everything it guards.
    std::mutex mutex;
};
