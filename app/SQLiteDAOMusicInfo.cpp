/*
 * Keeps the song library in the SQLite file resources/mood.db and turns its rows into song records
 * and back. On construction the file is checked, then opened, set aside or left alone, and the
 * creation script runs when the file is missing or its layout is older than the program's. Public
 * methods that read or write songs take the mutex, and those that write several rows open a
 * transaction before calling the private helpers. The helpers take no lock themselves, since the
 * mutex is not recursive and their callers already hold it. Tempos are read and written only once
 * the tempo table is known to exist.
 */
#include "SQLiteDAOMusicInfo.h"

#include "ClassificationTable.h"
#include "QsLog.h"
#include "SongRecordReader.h"
#include "SqlTransaction.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

// Raising this makes the constructor run the creation script over every library with a lower
// recorded version, which replaces the tables and the songs in them.
const QString SQLiteDAOMusicInfo::schemaVersion = QStringLiteral("0.1.5");

namespace {

const QString kScriptPath = QStringLiteral("resources/scripts/create_database.sql");

// These numbers are stored in id_axis, so changing one would detach the values already in existing
// libraries.
const int kArousalAxis = 1;
const int kValenceAxis = 2;

// The values of one songs row, for the insert and the update alike.
void bindSongRow(QSqlQuery& query, int id, int artistId, int genreId, const MusicInfo& mi)
{
    // Binding is by name because the two statements list their columns in a different order: the
    // insert starts with the id, the update ends with it. Both must keep all seven placeholders.
    query.bindValue(QStringLiteral(":artist"), artistId);
    query.bindValue(QStringLiteral(":genre"), genreId);
    query.bindValue(QStringLiteral(":id_song"), id);
    query.bindValue(QStringLiteral(":filename"), mi.fileName());
    query.bindValue(QStringLiteral(":title"), mi.title());
    query.bindValue(QStringLiteral(":year"), mi.year());
    query.bindValue(QStringLiteral(":duration"), mi.duration());
}

// getAllSongs takes column 0 as the song id, and kOneSong begins with the same twelve columns in
// the same order. Rows of both go to SongRecordReader, so a change to one list belongs in the
// other too.
const QString kSongSelect = QStringLiteral(
    "SELECT songs.id_song, songs.id_artist, artists.artist_name, songs.id_genre, "
    "genres.genre_name, songs.file_name, songs.song_title, songs.song_year, songs.song_duration, "
    "albums.id_album, albums.album_name, album_songs.track_number ");
// The left joins keep songs that have no album. An album is joined only if it belongs to the
// song's own artist; otherwise its id and name come back null.
const QString kSongFrom = QStringLiteral(
    "FROM genres, artists, songs LEFT JOIN album_songs ON album_songs.id_song = songs.id_song "
    "LEFT JOIN albums ON albums.id_album = album_songs.id_album AND albums.id_artist = "
    "songs.id_artist ");
// These are inner joins: a song whose artist or genre row is missing would not be listed at all,
// which is why artistAndGenreIds always falls back to a real row.
const QString kSongWhere = QStringLiteral(
    "WHERE songs.id_artist = artists.id_artist AND songs.id_genre = genres.id_genre;");

// The classification joins are outer ones, so a song without stored values still gives a row. One
// with values on both axes gives a row for each, ordered by axis number.
const QString kOneSong = QStringLiteral(
    "SELECT songs.id_song, songs.id_artist, artists.artist_name, songs.id_genre, "
    "genres.genre_name, songs.file_name, songs.song_title, songs.song_year, songs.song_duration, "
    "albums.id_album, albums.album_name, album_songs.track_number, "
    "continuous_classification_values.classification_value, "
    "continuous_classification_values.id_axis, axes_labels.axis_label, model_axes.axis_number "
    "FROM genres, artists, songs LEFT JOIN album_songs ON album_songs.id_song = songs.id_song "
    "LEFT JOIN albums ON albums.id_album = album_songs.id_album AND albums.id_artist = "
    "songs.id_artist LEFT JOIN continuous_classification_values ON "
    "continuous_classification_values.id_song = songs.id_song AND "
    "continuous_classification_values.id_taxonomy = :idtaxonomy1 AND "
    "continuous_classification_values.id_profile = :idprofile LEFT JOIN axes_labels ON "
    "axes_labels.id_axis = continuous_classification_values.id_axis LEFT JOIN model_axes ON "
    "model_axes.id_axis = axes_labels.id_axis AND model_axes.id_taxonomy = :idtaxonomy2 WHERE "
    "songs.id_song = :idsong AND songs.id_artist = artists.id_artist AND songs.id_genre = "
    "genres.id_genre ORDER BY model_axes.axis_number;");

// The first column is the predicted value, the second the current one, as insertClassification and
// updateClassification write them.
const QString kOneClassification =
    QStringLiteral("SELECT classification_value, user_changed_classification_value from "
                   "continuous_classification_values where id_song = :id_song and id_axis = "
                   ":id_axis;");

} // namespace

namespace {

// Whether SQLite reads the file as a sound database: a damaged one must not be
// written over by the creation script, which would lose what it still holds.
// Only SQLite's own word makes a file damaged; a file it cannot read now (held
// locked by another program, no permission) is left where it is.
enum class FileState
{
    // The constructor also uses this state when there is no file, so that it goes on to create
    // one.
    Intact,
    Damaged,
    // The state checkFile starts from, so whatever proves neither soundness nor damage ends up
    // here and the file is left untouched.
    Unreadable
};

int primaryCode(const QSqlError& error)
{
    // SQLite's extended codes carry the primary code in their low byte: 267, a special case of
    // corruption, gives 267 & 0xff = 11.
    return error.nativeErrorCode().toInt() & 0xff;
}

bool isDamageCode(const QSqlError& error)
{
    return primaryCode(error) == 11 /* SQLITE_CORRUPT */ ||
           primaryCode(error) == 26 /* SQLITE_NOTADB */;
}

// Runs quick_check over a connection of its own and sorts the outcome into the three states. `why`
// is filled only for an unreadable file. The check starts read-only and is repeated at most once
// with a writing connection, because the second call passes false and so cannot set needsWriter
// again.
FileState checkFile(const QString& path, QString* why, bool readOnly = true)
{
    const QString name = QStringLiteral("affectune-integrity-check");
    FileState state = FileState::Unreadable;
    bool needsWriter = false;
    {
        // The inner block makes db and the query go out of scope before removeDatabase, which
        // needs a connection no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery check(db);
        if (!db.open())
            *why = db.lastError().text();
        else if (check.exec(QStringLiteral("PRAGMA quick_check;")))
            state = check.next() && check.value(0).toString() == QLatin1String("ok")
                        ? FileState::Intact
                        : FileState::Damaged;
        else if (isDamageCode(check.lastError()))
            state = FileState::Damaged;
        else if (readOnly && primaryCode(check.lastError()) == 8 /* SQLITE_READONLY */)
            // A journal a crash left is rolled back, or a read-only folder
            // read, only by a connection that may write.
            needsWriter = true;
        else
            *why = check.lastError().databaseText();
        // Releases the statement first, as closing a connection with a live query on it would
        // leave that query dangling.
        check = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return needsWriter ? checkFile(path, why, false) : state;
}

// The damaged file keeps its name with the time it was found, beside the new
// one; its write-ahead log goes with it, or SQLite would replay that log into
// the new library.
QString setAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // The main file moves first: if that fails, its companions stay beside it and the null string
    // tells the caller that nothing was set aside.
    if (!QFile::rename(path, aside))
        return QString();
    for (const QString& companion : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // The suffix goes after the new name, because SQLite looks for a log under the database's
        // full name plus "-wal". The kept file can thus still be opened together with its log.
        if (QFile::exists(path + companion))
            QFile::rename(path + companion, aside + companion);
    }
    return aside;
}

} // namespace

// The order matters: the file is checked before the library's own connection opens it, a damaged
// one is moved away before its existence is tested, and the version is compared only once the
// connection is there.
SQLiteDAOMusicInfo::SQLiteDAOMusicInfo()
    : DAOMusicInfo(), dbPath(QStringLiteral("resources/mood.db")), opened(false), created(false),
      connections(dbPath)
{
    QString why;
    const FileState state =
        QFileInfo(dbPath).isFile() ? checkFile(dbPath, &why) : FileState::Intact;
    if (state == FileState::Unreadable) {
        // Neither set aside nor given the creation script, which would drop
        // its tables once the other program lets go.
        LOG_ERROR() << "[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] The library file cannot be read:"
                    << why;
        notice = unreadableNotice(why);
        usable = false;
        // Leaves `opened`, `created` and the tempo flag unset, so isNewDatabase does not report a
        // new library for a file that merely could not be read.
        return;
    }
    if (state == FileState::Damaged) {
        const QString aside = setAside(dbPath);
        LOG_ERROR() << "[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] The library file is damaged;"
                    << (aside.isEmpty() ? QStringLiteral("it could not be set aside.") : QStringLiteral("kept as ") + aside);
        notice = aside.isEmpty()
                     ? QStringLiteral("The library file resources/mood.db is damaged and could not be "
                                      "set aside: nothing will be saved.")
                     : QStringLiteral("The library file was damaged: it was kept as %1 and a new "
                                      "library was started.").arg(aside);
    }
    // Must be read before the connection opens, since SQLite creates a missing file. A damaged
    // file that was set aside counts as missing here and gets a new library.
    const bool existed = QFile::exists(dbPath);
    opened = connections.local("[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] Cannot open").isOpen();

    if (existed) {
        // Only an older layout is rebuilt. With 0.1.5 here, a file recorded as 0.1.4 gets the
        // script, while one recorded as 0.1.5 or 0.1.6 is kept as it is.
        if (compareVersions(schemaVersion, getDatabaseVersion()) > 0) {
            createDatabase();
            created = true;
        }
        LOG_INFO() << "[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] DB file exists. DB open.";
    } else {
        createDatabase();
        created = true;
        LOG_INFO() << "[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] DB file not found. New created.";
    }
    // The owner's bits too: root may write anything, but a file made
    // read-only on purpose should not be changed behind its owner's back.
    const QFileInfo file(dbPath);
    // A notice about damage takes precedence over this one, and a file created just now is not
    // tested.
    if (existed && notice.isEmpty() && (!file.isWritable() || !file.permission(QFile::WriteOwner))) {
        LOG_WARN() << "[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] The library file is read-only.";
        notice = QStringLiteral("The library file resources/mood.db is read-only: changes may not "
                                "be saved.");
    }
    // Libraries without the table stay usable: the tempo methods do nothing or return empty until
    // keepTempos creates it.
    tempoTable = opened && TempoTable::exists(connection());
}

QString SQLiteDAOMusicInfo::unreadableNotice(const QString& why)
{
    // SQLite words a lock held elsewhere as "database is locked", so the text of the error decides
    // which advice the user gets.
    const bool held = why.contains(QLatin1String("locked")) || why.contains(QLatin1String("busy"));
    // All three texts go into one arg call, which replaces the markers in a single pass; chained
    // calls would also replace a "%2" that happens to occur in the path.
    return QStringLiteral("The library file %1 cannot be read (%2). %3 Nothing was changed.")
        .arg(QFileInfo(QStringLiteral("resources/mood.db")).absoluteFilePath(), why.trimmed(),
             held ? QStringLiteral("Another program is using it: close that program and start "
                                   "Affectune again.")
                  : QStringLiteral("Check that you may read and write it and its folder, then "
                                   "start Affectune again."));
}

// Repeats the constructor's check without using any state of an instance. The result is null if
// the file is missing, sound or damaged, since only an unreadable one stops the library from
// starting.
QString SQLiteDAOMusicInfo::unreadableReason()
{
    const QString path = QStringLiteral("resources/mood.db");
    QString why;
    if (QFileInfo(path).isFile() && checkFile(path, &why) == FileState::Unreadable)
        return unreadableNotice(why);
    return QString();
}

// The connections close and unregister with their owner, so a later instance
// in the same process starts from a clean default connection.
SQLiteDAOMusicInfo::~SQLiteDAOMusicInfo() = default;

bool SQLiteDAOMusicInfo::isNewDatabase()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // True after any run of createDatabase from the constructor, whether for a missing file or an
    // outdated one, and even if the script achieved nothing.
    return created;
}

bool SQLiteDAOMusicInfo::startedEmptyLibrary()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Stricter than isNewDatabase: dbVersion reaches schemaVersion in createDatabase only when the
    // version row was stored and committed. An outdated file that refused the writes still has its
    // old version here, and a missing script leaves none.
    return created && dbVersion == schemaVersion;
}

void SQLiteDAOMusicInfo::createDatabase()
{
    // The script is opened first, so a missing one leaves no transaction open.
    QFile script(kScriptPath);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG_ERROR() << "[SQLiteDAOMusicInfo::createDatabase] "
                       "'resources/scripts/create_database.sql' not found - db creation scripts "
                       "did not run.";
        return;
    }
    const char* prefix = "[SQLiteDAOMusicInfo::createDatabase] ";
    SqlTransaction transaction(connection(), &transactionDepth, prefix);

    // One statement per line; a failing line does not stop the rest.
    QTextStream lines(&script);
    QString line;
    while (lines.readLineInto(&line)) {
        // Skips blank lines. Since each line is executed by itself, a statement spread over two
        // lines would fail as two fragments.
        if (line.length() > 1)
            execUnchecked(line);
    }
    script.close();

    // Comes after the script, which has to provide db_info first. Its success also serves as the
    // test of whether the file accepted writes, because errors from the script lines are ignored.
    QSqlQuery record = newQuery();
    record.prepare(QStringLiteral("INSERT INTO db_info VALUES (:version);"));
    record.bindValue(QStringLiteral(":version"), schemaVersion);
    // A file that refuses the writes (read-only, say) keeps its old layout
    // and songs, though the transaction itself commits.
    const bool recorded = execLogged(record, prefix);
    if (transaction.commit() && recorded)
        dbVersion = schemaVersion;
}

QString SQLiteDAOMusicInfo::getDatabaseVersion()
{
    // The version is cached after the first read; createDatabase overwrites it once a new layout
    // is recorded.
    if (!dbVersion.isNull())
        return dbVersion;
    // Chosen here, not by the database's text order, where "0.1.10" < "0.1.5".
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT db_version FROM db_info;"));
    while (query.next()) {
        const QString version = query.value(0).toString();
        if (dbVersion.isNull() || compareVersions(version, dbVersion) > 0)
            dbVersion = version;
    }
    // Reached when db_info is absent or empty. "0.0" is lower than schemaVersion at the second
    // part, 0 against 1, so the constructor runs the creation script.
    if (dbVersion.isNull())
        dbVersion = QStringLiteral("0.0");
    return dbVersion;
}

// Returns 1, -1 or 0 as `a` is newer, older or equal, comparing part by part as numbers: for
// "0.1.10" and "0.1.5" the third parts 10 and 5 decide, giving 1.
qint8 SQLiteDAOMusicInfo::compareVersions(const QString& a, const QString& b)
{
    const QStringList partsA = a.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList partsB = b.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Only the parts both have are compared, so "0.1" and "0.1.5" count as equal.
    const int n = qMin(partsA.size(), partsB.size());
    for (int i = 0; i < n; ++i) {
        // A part that is not a number counts as 0.
        const int numberA = partsA.at(i).toInt(nullptr, 10);
        const int numberB = partsB.at(i).toInt(nullptr, 10);
        if (numberA > numberB)
            return 1;
        if (numberA < numberB)
            return -1;
    }
    return 0;
}

// Finds the row of a name or adds one, first by the indexed exact look-up, then by a scan that
// ignores case and spacing. The entity word yields both table and columns: "artist" gives artists,
// id_artist and artist_name. Takes no lock, because addSong and updateSong get here with the mutex
// held.
int SQLiteDAOMusicInfo::getOrInsertId(const QString& entity, const QString& name)
{
    // Serves the comparison only: "  Big   Band " becomes "BIG BAND" and so finds a stored "big
    // band". A new row keeps the spelling it was given.
    const QString wanted = name.simplified().toUpper();
    // An empty or blank name gets no row; artistAndGenreIds relies on the -1 to choose its
    // substitute.
    if (wanted.isEmpty())
        return -1;
    SqlTransaction transaction(connection(), &transactionDepth,
                               "[SQLiteDAOMusicInfo::getOrInsertId] ");

    const int exact = findExactName(entity, name);
    if (exact >= 0)
        return exact;

    // The entity word is ours ("artist" or "genre"); the name is always bound.
    QSqlQuery rows = newQuery();
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("Select id_%1 , %1_name from %1s;").arg(entity)))
        LOG_ERROR() << "[SQLiteDAOMusicInfo::getOrInsertId] " << rows.lastError().text();
    int newId = 0;
    while (rows.next()) {
        const int id = rows.value(0).toInt();
        if (rows.value(1).toString().simplified().toUpper() == wanted)
            return id;
        // Keeps the next free id while scanning: ids 0, 3 and 4 lead to 5, and an empty table to
        // 0. It is final only after the whole scan, which is also when the name is known to be
        // new.
        newId = qMax(newId, id + 1);
    }

    QSqlQuery insert = newQuery();
    insert.prepare(QStringLiteral("INSERT INTO %1s VALUES ( :id, :name);").arg(entity));
    insert.bindValue(QStringLiteral(":id"), newId);
    insert.bindValue(QStringLiteral(":name"), name);
    execLogged(insert, "[SQLiteDAOMusicInfo::getOrInsertId] ");
    transaction.commit();
    return newId;
}

int SQLiteDAOMusicInfo::findExactName(const QString& entity, const QString& name)
{
    // A name is inserted only when no stored one matches it ignoring case and
    // spacing, so a stored name spelled exactly alike is the one the scan
    // below would find first; the name indexes make this one look-up.
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT id_%1 FROM %1s WHERE %1_name = :name ORDER BY id_%1 LIMIT 1;")
            .arg(entity));
    query.bindValue(QStringLiteral(":name"), name);
    // A failed query also gives -1, which sends getOrInsertId on to its full scan.
    if (!execLogged(query, "[SQLiteDAOMusicInfo::getOrInsertId] ") || !query.next())
        return -1;
    return query.value(0).toInt();
}

int SQLiteDAOMusicInfo::getArtistId(const QString& name)
{
    return getOrInsertId(QStringLiteral("artist"), name);
}

int SQLiteDAOMusicInfo::getGenreId(const QString& name)
{
    return getOrInsertId(QStringLiteral("genre"), name);
}

// Gives every song an artist and a genre row to refer to. A blank name yields -1 and is replaced
// by "ND", which is added to the table on first use like any other name.
void SQLiteDAOMusicInfo::artistAndGenreIds(const MusicInfo* mi, int* artistId, int* genreId)
{
    const QString unknown = QStringLiteral("ND");
    *artistId = getArtistId(mi->artist());
    if (*artistId == -1)
        *artistId = getArtistId(unknown);
    *genreId = getGenreId(mi->genre());
    if (*genreId == -1)
        *genreId = getGenreId(unknown);
}

QSqlDatabase SQLiteDAOMusicInfo::connection()
{
    // Transactions and queries both take their connection from here, since a SQLite transaction
    // covers only statements run on its own connection.
    return connections.local("[SQLiteDAOMusicInfo::connection] Cannot open");
}

QSqlQuery SQLiteDAOMusicInfo::newQuery()
{
    return QSqlQuery(connection());
}

void SQLiteDAOMusicInfo::execUnchecked(const QString& statement)
{
    // Errors are dropped on purpose for the lines of the creation script, where one failing must
    // not stop the next.
    QSqlQuery query = newQuery();
    query.exec(statement);
}

bool SQLiteDAOMusicInfo::execLogged(QSqlQuery& query, const char* prefix)
{
    if (query.exec())
        return true;
    LOG_ERROR() << prefix << query.lastError().text();
    return false;
}

bool SQLiteDAOMusicInfo::execLogged(const QString& statement, const char* prefix)
{
    QSqlQuery query = newQuery();
    if (query.exec(statement))
        return true;
    LOG_ERROR() << prefix << query.lastError().text();
    return false;
}

// Returns nothing, so the record's id is the sign of success: it is set only for a song newly
// stored and stays as it was if the file name is already there or a step failed.
void SQLiteDAOMusicInfo::addSong(MusicInfo* mi)
{
    const std::lock_guard<std::mutex> lock(mutex);
    SqlTransaction transaction(connection(), &transactionDepth, "[SQLiteDAOMusicInfo::addSong] ");
    int artistId = -1;
    int genreId = -1;
    artistAndGenreIds(mi, &artistId, &genreId);
    if (isStored(mi->fileName())) {
        // Names met on the way are kept, as a stored song's would be.
        transaction.commit();
        return;
    }

    // The song row and its two classification rows are stored together or
    // not at all: rows left under an id that no song holds would be read as
    // the values of the next song given it. The id is the record's only once
    // all is committed.
    const int newId = nextSongId();
    // The chain stops at the first failure, and the commit stands last, so no later step runs and
    // nothing is committed once one insert has failed.
    if (insertSongRow(mi, newId, artistId, genreId) &&
        insertClassification(newId, kArousalAxis, mi->predictedArousal(), mi->arousal()) &&
        insertClassification(newId, kValenceAxis, mi->predictedValence(), mi->valence()) &&
        insertTempo(mi, newId) && transaction.commit())
        mi->setId(newId);
}

bool SQLiteDAOMusicInfo::insertTempo(const MusicInfo* mi, int id)
{
    // Having nothing to store counts as success; false here would make addSong give up the whole
    // song.
    if (!tempoTable || !mi->hasTempo())
        return true;
    return TempoTable::store(connection(), {{id, mi->fileName(), mi->tempo()}},
                             "[SQLiteDAOMusicInfo::addSong] ");
}

bool SQLiteDAOMusicInfo::keepTempos()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // The table is created at the first request. Later calls return without touching the database,
    // while a failed creation is tried again at the next call.
    if (!tempoTable)
        tempoTable = TempoTable::create(connection(), "[SQLiteDAOMusicInfo::keepTempos] ");
    return tempoTable;
}

QHash<int, double> SQLiteDAOMusicInfo::getTempos()
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (!tempoTable)
        return {};
    return TempoTable::read(connection(), "[SQLiteDAOMusicInfo::getTempos] ");
}

bool SQLiteDAOMusicInfo::storeTempos(const QList<TempoTable::Row>& rows)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::storeTempos] ";
    // keepTempos has to succeed first in a library without the table. The commit below is reached
    // only if all rows were stored.
    if (!tempoTable)
        return false;
    SqlTransaction transaction(connection(), &transactionDepth, prefix);
    return TempoTable::store(connection(), rows, prefix) && transaction.commit();
}

bool SQLiteDAOMusicInfo::hasSong(const QString& fileName)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // The locking counterpart of isStored, which addSong calls directly because locking the mutex
    // twice in one thread would hang.
    return isStored(fileName);
}

bool SQLiteDAOMusicInfo::isStored(const QString& fileName)
{
    // Exact comparison (SQLite's binary collation): paths differing only in
    // case are two files. The file_name index makes this one look-up.
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id_song FROM songs WHERE file_name = :filename LIMIT 1;"));
    query.bindValue(QStringLiteral(":filename"), fileName);
    return execLogged(query, "[SQLiteDAOMusicInfo::addSong] ") && query.next();
}

int SQLiteDAOMusicInfo::nextSongId()
{
    // One more than the highest id, 0 for an empty table: ids are never reused
    // while a song holds a higher one.
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT max(id_song) FROM songs;"));
    // max() over an empty table still returns one row, holding NULL, so the null test is what
    // recognises it. With ids 0, 1 and 7 the result is 8.
    if (!execLogged(query, "[SQLiteDAOMusicInfo::addSong] ") || !query.next() ||
        query.value(0).isNull())
        return 0;
    return query.value(0).toInt() + 1;
}

bool SQLiteDAOMusicInfo::insertSongRow(const MusicInfo* mi, int id, int artistId, int genreId)
{
    QSqlQuery insert = newQuery();
    insert.prepare(QStringLiteral(
        "INSERT INTO songs (id_song, id_artist, id_genre, file_name, song_title, song_year, "
        "song_duration) VALUES (:id_song, :artist, :genre, :filename, :title, :year, :duration);"));
    bindSongRow(insert, id, artistId, genreId, *mi);
    return execLogged(insert, "[SQLiteDAOMusicInfo::addSong] ");
}

bool SQLiteDAOMusicInfo::insertClassification(int id, int axis, double predicted, double current)
{
    QSqlQuery insert = newQuery();
    // The values are positional, so their order must follow the table's columns; insertSongRow
    // names its columns instead.
    insert.prepare(QStringLiteral(
        "INSERT INTO continuous_classification_values VALUES (:id_axis, :id_taxonomy, :id_song, "
        ":id_profile, :class_val, :user_class_val);"));
    insert.bindValue(QStringLiteral(":id_axis"), axis);
    // Taxonomy and profile are fixed at 1, the values getSong binds; its join would not find rows
    // stored under others.
    insert.bindValue(QStringLiteral(":id_taxonomy"), 1);
    insert.bindValue(QStringLiteral(":id_song"), id);
    insert.bindValue(QStringLiteral(":id_profile"), 1);
    insert.bindValue(QStringLiteral(":class_val"), predicted);
    insert.bindValue(QStringLiteral(":user_class_val"), current);
    return execLogged(insert, "[SQLiteDAOMusicInfo::addSong] ");
}

MusicInfoList SQLiteDAOMusicInfo::getAllSongs()
{
    const std::lock_guard<std::mutex> lock(mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::getAllSongs] ";
    MusicInfoList songs;
    QSqlQuery rows = newQuery();
    rows.setForwardOnly(true);
    if (!rows.exec(kSongSelect + kSongFrom + kSongWhere)) {
        LOG_ERROR() << prefix << rows.lastError().text();
        // A failed query gives the same empty list as an empty library; only the log tells them
        // apart.
        return songs;
    }
    // Every song's values in one statement, read within the same snapshot as
    // the rows while those are being stepped through.
    const ClassificationTable values(connection(), prefix);
    SongRecordReader reader(values);
    while (rows.next())
        songs.append(reader.read(rows, rows.value(0).toInt()));
    return songs;
}

MusicInfo* SQLiteDAOMusicInfo::getSong(qint64 id)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::getSong] ";
    QSqlQuery row = newQuery();
    row.setForwardOnly(true);
    row.prepare(kOneSong);
    // kOneSong needs the taxonomy in two joins and gives each its own placeholder, so both must be
    // bound to the same value.
    row.bindValue(QStringLiteral(":idtaxonomy1"), 1);
    row.bindValue(QStringLiteral(":idtaxonomy2"), 1);
    row.bindValue(QStringLiteral(":idprofile"), 1);
    row.bindValue(QStringLiteral(":idsong"), id);
    execLogged(row, prefix);
    qDebug() << row.executedQuery();
    // Covers an unknown id and a failed query alike, since next() returns false after a failed
    // exec.
    if (!row.next())
        return nullptr;
    // For one song the reader gets a statement to look up single values, where getAllSongs hands
    // it the whole table read at once.
    SongRecordReader reader(connection(), kOneClassification, prefix);
    return reader.read(row, id);
}

void SQLiteDAOMusicInfo::updateSong(MusicInfo* mi)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::updateSong] ";
    SqlTransaction transaction(connection(), &transactionDepth, prefix);
    int artistId = -1;
    int genreId = -1;
    artistAndGenreIds(mi, &artistId, &genreId);

    QSqlQuery update = newQuery();
    update.prepare(QStringLiteral(
        "UPDATE songs SET id_artist = :artist, id_genre = :genre, file_name = :filename, "
        "song_title = :title, song_year = :year, song_duration = :duration WHERE id_song = "
        ":id_song;"));
    // The id must be one the library already holds: an UPDATE that matches no row succeeds without
    // storing anything.
    bindSongRow(update, mi->id(), artistId, genreId, *mi);
    execLogged(update, prefix);

    updateClassification(mi->id(), kArousalAxis, mi->predictedArousal(), mi->arousal(), prefix);
    updateClassification(mi->id(), kValenceAxis, mi->predictedValence(), mi->valence(), prefix);
    transaction.commit();
}

// Has the shape of RetrainStore::ValueWriter, which asks for one transaction and a true result
// only if it was stored. The values are absolute, so writing the same list again, as when a swap
// is repeated, ends in the same state.
bool SQLiteDAOMusicInfo::updateClassifications(const QList<SongValues>& values)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::updateClassifications] ";
    SqlTransaction transaction(connection(), &transactionDepth, prefix);
    for (const SongValues& v : values) {
        // Returning here skips the commit, so one failing song keeps the whole list from being
        // stored.
        if (!updateClassification(v.id, kArousalAxis, v.predictedArousal, v.arousal, prefix) ||
            !updateClassification(v.id, kValenceAxis, v.predictedValence, v.valence, prefix))
            return false;
    }
    return transaction.commit();
}

bool SQLiteDAOMusicInfo::updateClassification(int id, int axis, double predicted, double current,
                                              const char* prefix)
{
    QSqlQuery update = newQuery();
    update.prepare(QStringLiteral(
        "UPDATE continuous_classification_values SET classification_value = :class_val, "
        "user_changed_classification_value = :uc_class_val WHERE id_song = :id_song and "
        "id_axis = :id_axis;"));
    update.bindValue(QStringLiteral(":id_axis"), axis);
    update.bindValue(QStringLiteral(":id_song"), id);
    update.bindValue(QStringLiteral(":class_val"), predicted);
    update.bindValue(QStringLiteral(":uc_class_val"), current);
    // Tells whether the statement ran, not whether a row matched: a song deleted in the meantime
    // does not make updateClassifications fail.
    return execLogged(update, prefix);
}

void SQLiteDAOMusicInfo::deleteSong(quint64 id)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::deleteSong] ";
    SqlTransaction transaction(connection(), &transactionDepth, prefix);
    // The values have to go with the song because its id can return: after deleting song 7, the
    // highest, nextSongId gives 7 to the next one, which would otherwise meet the old values.
    // Artist and genre rows stay.
    const QString statements[] = {QStringLiteral("DELETE FROM songs where id_song = :id;"),
                                  QStringLiteral("DELETE FROM continuous_classification_values "
                                                 "where id_song = :id;")};
    for (const QString& statement : statements) {
        QSqlQuery remove = newQuery();
        remove.prepare(statement);
        remove.bindValue(QStringLiteral(":id"), id);
        execLogged(remove, prefix);
    }
    if (tempoTable)
        TempoTable::remove(connection(), qint64(id), prefix);
    transaction.commit();
}

void SQLiteDAOMusicInfo::deleteAllSongs()
{
    const std::lock_guard<std::mutex> lock(mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::deleteAllSongs] ";
    SqlTransaction transaction(connection(), &transactionDepth, prefix);
    execLogged(QStringLiteral("DELETE FROM songs;"), prefix);
    // With no songs left, ids start again at 0, so leftover values would be taken for those of the
    // first songs added.
    execLogged(QStringLiteral("DELETE FROM continuous_classification_values;"), prefix);
    if (tempoTable)
        TempoTable::remove(connection(), -1, prefix);
    transaction.commit();
}
