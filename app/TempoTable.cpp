/*
 * Keeps song tempos in the song_tempo table, with no state of its own: each function runs its
 * statement on the connection it is handed, so the caller picks one that belongs to its thread.
 * read(), store() and remove() need the table, which create() makes; exists() looks for it without
 * making it. The file name that store() writes is what read() later matches against the songs
 * table. Failed statements are logged behind the caller's prefix, except in exists(), which
 * answers false.
 */
#include "TempoTable.h"

#include "QsLog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool TempoTable::create(const QSqlDatabase& db, const char* prefix)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS song_tempo (id_song INTEGER PRIMARY "
                                  "KEY, file_name TEXT, bpm REAL);")))
        return true;
    LOG_ERROR() << prefix << query.lastError().text();
    return false;
}

bool TempoTable::exists(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :name;"));
    query.bindValue(QStringLiteral(":name"), QStringLiteral("song_tempo"));
    return query.exec() && query.next();
}

// A row (7, "a.mp3", 120) is passed over once song 7 names "b.mp3". An empty result can also mean
// that the query failed.
QHash<int, double> TempoTable::read(const QSqlDatabase& db, const char* prefix)
{
    QHash<int, double> tempos;
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral(
            "SELECT song_tempo.id_song, song_tempo.bpm FROM song_tempo JOIN songs ON "
            "songs.id_song = song_tempo.id_song AND songs.file_name = song_tempo.file_name;"))) {
        LOG_ERROR() << prefix << rows.lastError().text();
        return tempos;
    }
    while (rows.next())
        tempos.insert(rows.value(0).toInt(), rows.value(1).toDouble());
    return tempos;
}

// Opens no transaction itself: if the second of three rows fails, the first stays written unless
// the caller rolls back, and the third is not tried.
bool TempoTable::store(const QSqlDatabase& db, const QList<Row>& rows, const char* prefix)
{
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT OR REPLACE INTO song_tempo (id_song, file_name, bpm) "
                                  "VALUES (:id_song, :file_name, :bpm);"));
    for (const Row& row : rows) {
        insert.bindValue(QStringLiteral(":id_song"), row.id);
        insert.bindValue(QStringLiteral(":file_name"), row.fileName);
        insert.bindValue(QStringLiteral(":bpm"), row.bpm);
        if (!insert.exec()) {
            LOG_ERROR() << prefix << insert.lastError().text();
            return false;
        }
    }
    return true;
}

void TempoTable::remove(const QSqlDatabase& db, qint64 id, const char* prefix)
{
    QSqlQuery remove(db);
    // An id of -1 empties the table, while 0 is looked up like any other id.
    if (id < 0) {
        remove.prepare(QStringLiteral("DELETE FROM song_tempo;"));
    } else {
        remove.prepare(QStringLiteral("DELETE FROM song_tempo WHERE id_song = :id;"));
        remove.bindValue(QStringLiteral(":id"), id);
    }
    if (!remove.exec())
        LOG_ERROR() << prefix << remove.lastError().text();
}
