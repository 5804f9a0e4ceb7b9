#pragma once

#include "MusicInfo.h"

#include <QSqlQuery>

class QSqlDatabase;

// Turns a row of the song queries into a song record with its arousal and
// valence. The classification statement is prepared once and bound per song,
// so reading a large library costs two indexed look-ups per song.
class SongRecordReader
{
public:
    // classificationStatement selects classification_value and
    // user_changed_classification_value for :id_song and :id_axis;
    // logPrefix names the operation in error lines.
    SongRecordReader(const QSqlDatabase& database, const QString& classificationStatement,
                     const char* logPrefix);

    // The record of the row the query stands on; songId is bound to the look-ups.
    MusicInfo* read(const QSqlQuery& row, const QVariant& songId);

private:
    // Predicted and current value of one axis; both 0 when the song has no row.
    void readAxis(const QVariant& songId, int axis, double* predicted, double* current);

    QSqlQuery classification;
    const char* prefix;
};
