/*
 * Builds song records from query rows: the descriptive columns come from the row itself, the mood
 * values from a look-up by song id. A reader works in one of two modes, with its own prepared
 * statement or with a preloaded table, and read() asks readAxis for arousal and then valence
 * before it creates the record. Column positions found at the first read are kept, so one reader
 * serves rows of one column layout.
 */
#include "SongRecordReader.h"

#include "QsLog.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

namespace {

const int kArousalAxis = 1;
const int kValenceAxis = 2;

// The columns a record is made of, in the order of `SongRecordReader::columns`.
const char* const kColumns[] = {"id_song",    "artist_name", "song_title",   "song_year",
                                "genre_name", "file_name",   "song_duration"};
// Indexes into `columns`, so the enumerators must keep the order of kColumns: GenreName is 4, the
// place of "genre_name".
enum Column
{
    IdSong,
    ArtistName,
    SongTitle,
    SongYear,
    GenreName,
    FileName,
    SongDuration
};

} // namespace

SongRecordReader::SongRecordReader(const QSqlDatabase& database,
                                   const QString& classificationStatement, const char* logPrefix)
    : classification(std::in_place, database), prefix(logPrefix)
{
    classification->setForwardOnly(true);
    if (!classification->prepare(classificationStatement))
        LOG_ERROR() << prefix << classification->lastError().text();
}

SongRecordReader::SongRecordReader(const ClassificationTable& table) : table(&table) {}

MusicInfo* SongRecordReader::read(const QSqlQuery& row, const QVariant& songId)
{
    if (columns.empty())
        findColumns(row);
    auto value = [&](Column column) { return row.value(columns[column]); };

    // The year is kept as text but read as a number: anything else becomes "0".
    const QString year = QString::number(value(SongYear).toInt());
    // Whole seconds, rounded to the nearest.
    const int duration = qRound(value(SongDuration).toDouble());

    // These zeros are what the record gets when a look-up finds no row.
    double predictedArousal = 0.0;
    double arousal = 0.0;
    double predictedValence = 0.0;
    double valence = 0.0;
    readAxis(songId, kArousalAxis, &predictedArousal, &arousal);
    readAxis(songId, kValenceAxis, &predictedValence, &valence);

    // Allocated here and handed to the caller; the reader keeps no pointer to it.
    auto* mi = new MusicInfo(value(IdSong).toInt(), value(ArtistName).toString(),
                             value(SongTitle).toString(), QStringLiteral("ND"), year,
                             value(GenreName).toString(), value(FileName).toString(), duration,
                             arousal, valence);
    mi->setPredictedArousal(predictedArousal);
    mi->setPredictedValence(predictedValence);
    return mi;
}

void SongRecordReader::findColumns(const QSqlQuery& row)
{
    // Building the record is costly; every row of one query has the same one.
    const QSqlRecord record = row.record();
    for (const char* name : kColumns)
        columns.push_back(record.indexOf(QLatin1String(name)));
}

void SongRecordReader::readAxis(const QVariant& songId, int axis, double* predicted,
                                double* current)
{
    // Must return before the statement is touched: `classification` is empty in this mode.
    if (table) {
        table->find(songId.toLongLong(), axis, predicted, current);
        return;
    }
    classification->bindValue(QStringLiteral(":id_song"), songId);
    classification->bindValue(QStringLiteral(":id_axis"), axis);
    // After a failed exec, next() yields false, so the song is still read, with the values it was
    // given.
    if (!classification->exec())
        LOG_ERROR() << prefix << classification->lastError().text();
    if (classification->next()) {
        *predicted = classification->value(0).toDouble();
        *current = classification->value(1).toDouble();
    }
    // Ends the select, so that it holds no read lock between songs and can be bound again.
    classification->finish();
}
