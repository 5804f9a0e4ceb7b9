#include "SQLiteDAOMusicInfo.h"

#include "QsLog.h"
#include "SongRecordReader.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

const QString SQLiteDAOMusicInfo::schemaVersion = QStringLiteral("0.1.5");

namespace {

const QString kScriptPath = QStringLiteral("resources/scripts/create_database.sql");

const int kArousalAxis = 1;
const int kValenceAxis = 2;

// The values of one songs row, for the insert and the update alike.
void bindSongRow(QSqlQuery& query, int id, int artistId, int genreId, const MusicInfo& mi)
{
    query.bindValue(QStringLiteral(":artist"), artistId);
    query.bindValue(QStringLiteral(":genre"), genreId);
    query.bindValue(QStringLiteral(":id_song"), id);
    query.bindValue(QStringLiteral(":filename"), mi.fileName());
    query.bindValue(QStringLiteral(":title"), mi.title());
    query.bindValue(QStringLiteral(":year"), mi.year());
    query.bindValue(QStringLiteral(":duration"), mi.duration());
}

const QString kSongSelect = QStringLiteral(
    "SELECT songs.id_song, songs.id_artist, artists.artist_name, songs.id_genre, "
    "genres.genre_name, songs.file_name, songs.song_title, songs.song_year, songs.song_duration, "
    "albums.id_album, albums.album_name, album_songs.track_number ");
const QString kSongFrom = QStringLiteral(
    "FROM genres, artists, songs LEFT JOIN album_songs ON album_songs.id_song = songs.id_song "
    "LEFT JOIN albums ON albums.id_album = album_songs.id_album AND albums.id_artist = "
    "songs.id_artist ");
const QString kSongWhere = QStringLiteral(
    "WHERE songs.id_artist = artists.id_artist AND songs.id_genre = genres.id_genre;");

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

const QString kAllClassification =
    QStringLiteral("SELECT classification_value,user_changed_classification_value from "
                   "continuous_classification_values where id_song = :id_song and id_axis = "
                   ":id_axis;");
const QString kOneClassification =
    QStringLiteral("SELECT classification_value, user_changed_classification_value from "
                   "continuous_classification_values where id_song = :id_song and id_axis = "
                   ":id_axis;");

} // namespace

SQLiteDAOMusicInfo::SQLiteDAOMusicInfo()
    : DAOMusicInfo(), dbPath(QStringLiteral("resources/mood.db")), opened(false), created(false)
{
    const bool existed = QFile::exists(dbPath);

    database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    database.setDatabaseName(dbPath);
    opened = database.open();
    if (!opened)
        LOG_ERROR() << "[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] Cannot open" << dbPath
                    << database.lastError().text();

    if (existed) {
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
}

SQLiteDAOMusicInfo::~SQLiteDAOMusicInfo()
{
    if (opened)
        database.close();
    // Drop the registration too, so a later instance in the same process
    // starts from a clean default connection.
    const QString name = database.connectionName();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool SQLiteDAOMusicInfo::isNewDatabase()
{
    QMutexLocker lock(&mutex);
    return created;
}

void SQLiteDAOMusicInfo::createDatabase()
{
    execUnchecked(QStringLiteral("BEGIN;"));
    QFile script(kScriptPath);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG_ERROR() << "[SQLiteDAOMusicInfo::createDatabase] "
                       "'resources/scripts/create_database.sql' not found - db creation scripts "
                       "did not run.";
        return;
    }

    // One statement per line; a failing line does not stop the rest.
    QTextStream lines(&script);
    QString line;
    while (lines.readLineInto(&line)) {
        if (line.length() > 1)
            execUnchecked(line);
    }
    script.close();

    QSqlQuery record = newQuery();
    record.prepare(QStringLiteral("INSERT INTO db_info VALUES (:version);"));
    record.bindValue(QStringLiteral(":version"), schemaVersion);
    execLogged(record, "[SQLiteDAOMusicInfo::createDatabase] ");

    dbVersion = schemaVersion;
    execUnchecked(QStringLiteral("COMMIT;"));
}

QString SQLiteDAOMusicInfo::getDatabaseVersion()
{
    if (!dbVersion.isNull())
        return dbVersion;
    QSqlQuery query = newQuery();
    if (query.exec(
            QStringLiteral("SELECT db_version FROM db_info ORDER BY db_version desc LIMIT 1;")) &&
        query.next())
        dbVersion = query.value(0).toString();
    if (dbVersion.isNull())
        dbVersion = QStringLiteral("0.0");
    return dbVersion;
}

qint8 SQLiteDAOMusicInfo::compareVersions(const QString& a, const QString& b)
{
    const QStringList partsA = a.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList partsB = b.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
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

int SQLiteDAOMusicInfo::getOrInsertId(const QString& entity, const QString& name)
{
    const QString wanted = name.simplified().toUpper();
    if (wanted.isEmpty())
        return -1;
    execUnchecked(QStringLiteral("BEGIN"));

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
        newId = qMax(newId, id + 1);
    }

    QSqlQuery insert = newQuery();
    insert.prepare(QStringLiteral("INSERT INTO %1s VALUES ( :id, :name);").arg(entity));
    insert.bindValue(QStringLiteral(":id"), newId);
    insert.bindValue(QStringLiteral(":name"), name);
    execLogged(insert, "[SQLiteDAOMusicInfo::getOrInsertId] ");
    execUnchecked(QStringLiteral("COMMIT"));
    return newId;
}

int SQLiteDAOMusicInfo::getArtistId(const QString& name)
{
    return getOrInsertId(QStringLiteral("artist"), name);
}

int SQLiteDAOMusicInfo::getGenreId(const QString& name)
{
    return getOrInsertId(QStringLiteral("genre"), name);
}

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

QSqlQuery SQLiteDAOMusicInfo::newQuery() const
{
    // Bound to our handle rather than looked up by name: Qt refuses to hand
    // the default connection to the worker thread by name.
    return QSqlQuery(database);
}

void SQLiteDAOMusicInfo::execUnchecked(const QString& statement)
{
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

void SQLiteDAOMusicInfo::addSong(MusicInfo* mi)
{
    QMutexLocker lock(&mutex);
    execUnchecked(QStringLiteral("BEGIN"));
    int artistId = -1;
    int genreId = -1;
    artistAndGenreIds(mi, &artistId, &genreId);

    QSqlQuery rows = newQuery();
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("Select id_song, file_name from songs;")))
        LOG_ERROR() << "[SQLiteDAOMusicInfo::addSong] " << rows.lastError().text();
    int newId = 0;
    while (rows.next()) {
        // Exact comparison: paths differing only in case are two files.
        if (rows.value(1).toString() == mi->fileName()) {
            execUnchecked(QStringLiteral("COMMIT"));
            return;
        }
        newId = qMax(newId, rows.value(0).toInt() + 1);
    }
    rows.finish();

    // Classification rows follow only a stored song row: rows left under an id
    // that no song holds would be read as the values of the next song given it.
    if (insertSongRow(mi, newId, artistId, genreId)) {
        mi->setId(newId);
        insertClassification(newId, kArousalAxis, mi->predictedArousal(), mi->arousal());
        insertClassification(newId, kValenceAxis, mi->predictedValence(), mi->valence());
    }
    execUnchecked(QStringLiteral("COMMIT"));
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

void SQLiteDAOMusicInfo::insertClassification(int id, int axis, double predicted, double current)
{
    QSqlQuery insert = newQuery();
    insert.prepare(QStringLiteral(
        "INSERT INTO continuous_classification_values VALUES (:id_axis, :id_taxonomy, :id_song, "
        ":id_profile, :class_val, :user_class_val);"));
    insert.bindValue(QStringLiteral(":id_axis"), axis);
    insert.bindValue(QStringLiteral(":id_taxonomy"), 1);
    insert.bindValue(QStringLiteral(":id_song"), id);
    insert.bindValue(QStringLiteral(":id_profile"), 1);
    insert.bindValue(QStringLiteral(":class_val"), predicted);
    insert.bindValue(QStringLiteral(":user_class_val"), current);
    execLogged(insert, "[SQLiteDAOMusicInfo::addSong] ");
}

MusicInfoList SQLiteDAOMusicInfo::getAllSongs()
{
    QMutexLocker lock(&mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::getAllSongs] ";
    MusicInfoList songs;
    QSqlQuery rows = newQuery();
    rows.setForwardOnly(true);
    if (!rows.exec(kSongSelect + kSongFrom + kSongWhere)) {
        LOG_ERROR() << prefix << rows.lastError().text();
        return songs;
    }
    SongRecordReader reader(database, kAllClassification, prefix);
    while (rows.next())
        songs.append(reader.read(rows, rows.value(0).toInt()));
    return songs;
}

MusicInfo* SQLiteDAOMusicInfo::getSong(qint64 id)
{
    QMutexLocker lock(&mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::getSong] ";
    QSqlQuery row = newQuery();
    row.setForwardOnly(true);
    row.prepare(kOneSong);
    row.bindValue(QStringLiteral(":idtaxonomy1"), 1);
    row.bindValue(QStringLiteral(":idtaxonomy2"), 1);
    row.bindValue(QStringLiteral(":idprofile"), 1);
    row.bindValue(QStringLiteral(":idsong"), id);
    execLogged(row, prefix);
    qDebug() << row.executedQuery();
    if (!row.next())
        return nullptr;
    SongRecordReader reader(database, kOneClassification, prefix);
    return reader.read(row, id);
}

void SQLiteDAOMusicInfo::updateSong(MusicInfo* mi)
{
    QMutexLocker lock(&mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::updateSong] ";
    execUnchecked(QStringLiteral("BEGIN"));
    int artistId = -1;
    int genreId = -1;
    artistAndGenreIds(mi, &artistId, &genreId);

    QSqlQuery update = newQuery();
    update.prepare(QStringLiteral(
        "UPDATE songs SET id_artist = :artist, id_genre = :genre, file_name = :filename, "
        "song_title = :title, song_year = :year, song_duration = :duration WHERE id_song = "
        ":id_song;"));
    bindSongRow(update, mi->id(), artistId, genreId, *mi);
    execLogged(update, prefix);

    updateClassification(mi, kArousalAxis, mi->predictedArousal(), mi->arousal());
    updateClassification(mi, kValenceAxis, mi->predictedValence(), mi->valence());
    execUnchecked(QStringLiteral("COMMIT"));
}

void SQLiteDAOMusicInfo::updateClassification(const MusicInfo* mi, int axis, double predicted,
                                              double current)
{
    QSqlQuery update = newQuery();
    update.prepare(QStringLiteral(
        "UPDATE continuous_classification_values SET classification_value = :class_val, "
        "user_changed_classification_value = :uc_class_val WHERE id_song = :id_song and "
        "id_axis = :id_axis;"));
    update.bindValue(QStringLiteral(":id_axis"), axis);
    update.bindValue(QStringLiteral(":id_song"), mi->id());
    update.bindValue(QStringLiteral(":class_val"), predicted);
    update.bindValue(QStringLiteral(":uc_class_val"), current);
    execLogged(update, "[SQLiteDAOMusicInfo::updateSong] ");
}

void SQLiteDAOMusicInfo::deleteSong(quint64 id)
{
    QMutexLocker lock(&mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::deleteSong] ";
    execUnchecked(QStringLiteral("BEGIN"));
    const QString statements[] = {QStringLiteral("DELETE FROM songs where id_song = :id;"),
                                  QStringLiteral("DELETE FROM continuous_classification_values "
                                                 "where id_song = :id;")};
    for (const QString& statement : statements) {
        QSqlQuery remove = newQuery();
        remove.prepare(statement);
        remove.bindValue(QStringLiteral(":id"), id);
        execLogged(remove, prefix);
    }
    execUnchecked(QStringLiteral("COMMIT"));
}

void SQLiteDAOMusicInfo::deleteAllSongs()
{
    QMutexLocker lock(&mutex);
    const char* prefix = "[SQLiteDAOMusicInfo::deleteAllSongs] ";
    execUnchecked(QStringLiteral("BEGIN"));
    execLogged(QStringLiteral("DELETE FROM songs;"), prefix);
    execLogged(QStringLiteral("DELETE FROM continuous_classification_values;"), prefix);
    execUnchecked(QStringLiteral("COMMIT"));
}
