#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>

// The table song_tempo (id_song, file_name, bpm) beside the library's own
// tables. It is created when first needed, never by the creation script, so
// a library of the current layout gains it without losing anything; the
// script drops it with the tables it rebuilds. A row counts only while its
// song row names the same file, so a number given again to another song
// never shows the old song's tempo. Every value is bound.
class TempoTable
{
public:
    struct Row
    {
        int id = -1;
        QString fileName;
        double bpm = 0.0;
    };

    // CREATE TABLE IF NOT EXISTS; false (logged) when it cannot be made.
    static bool create(const QSqlDatabase& db, const char* prefix);
    static bool exists(const QSqlDatabase& db);
    // Tempo by song id, for the rows whose song still holds their file.
    static QHash<int, double> read(const QSqlDatabase& db, const char* prefix);
    // Inserts or replaces the row of each song; false at the first failure.
    static bool store(const QSqlDatabase& db, const QList<Row>& rows, const char* prefix);
    // The row of one song, or every row for id < 0.
    static void remove(const QSqlDatabase& db, qint64 id, const char* prefix);
};

Q_DECLARE_METATYPE(TempoTable::Row)
