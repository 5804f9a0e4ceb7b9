#include "SongRecordReader.h"

#include "QsLog.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

namespace {

const int kArousalAxis = 1;
const int kValenceAxis = 2;

} // namespace

SongRecordReader::SongRecordReader(const QSqlDatabase& database,
                                   const QString& classificationStatement, const char* logPrefix)
    : classification(database), prefix(logPrefix)
{
    classification.setForwardOnly(true);
    if (!classification.prepare(classificationStatement))
        LOG_ERROR() << prefix << classification.lastError().text();
}

MusicInfo* SongRecordReader::read(const QSqlQuery& row, const QVariant& songId)
{
    const QSqlRecord columns = row.record();
    auto value = [&](const char* name) { return row.value(columns.indexOf(QLatin1String(name))); };

    // The year is kept as text but read as a number: anything else becomes "0".
    const QString year = QString::number(value("song_year").toInt());
    // Whole seconds, rounded to the nearest.
    const int duration = qRound(value("song_duration").toDouble());

    double predictedArousal = 0.0;
    double arousal = 0.0;
    double predictedValence = 0.0;
    double valence = 0.0;
    readAxis(songId, kArousalAxis, &predictedArousal, &arousal);
    readAxis(songId, kValenceAxis, &predictedValence, &valence);

    auto* mi = new MusicInfo(value("id_song").toInt(), value("artist_name").toString(),
                             value("song_title").toString(), QStringLiteral("ND"), year,
                             value("genre_name").toString(), value("file_name").toString(),
                             duration, arousal, valence);
    mi->setPredictedArousal(predictedArousal);
    mi->setPredictedValence(predictedValence);
    return mi;
}

void SongRecordReader::readAxis(const QVariant& songId, int axis, double* predicted,
                                double* current)
{
    classification.bindValue(QStringLiteral(":id_song"), songId);
    classification.bindValue(QStringLiteral(":id_axis"), axis);
    if (!classification.exec())
        LOG_ERROR() << prefix << classification.lastError().text();
    if (classification.next()) {
        *predicted = classification.value(0).toDouble();
        *current = classification.value(1).toDouble();
    }
    classification.finish();
}
