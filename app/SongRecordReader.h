#pragma once

#include "ClassificationTable.h"
#include "MusicInfo.h"

#include <QSqlQuery>

#include <optional>
#include <vector>

class QSqlDatabase;

// Turns a row of the song queries into a song record with its arousal and
// valence, looked up per song or taken from a table read beforehand.
class SongRecordReader
{
public:
    // classificationStatement selects classification_value and
    // user_changed_classification_value for :id_song and :id_axis, prepared
    // once and bound per song; logPrefix names the operation in error lines.
    SongRecordReader(const QSqlDatabase& database, const QString& classificationStatement,
                     const char* logPrefix);
    // Takes the values from table, which must outlive the reader.
    explicit SongRecordReader(const ClassificationTable& table);

    // The record of the row the query stands on; songId is bound to the look-ups.
    MusicInfo* read(const QSqlQuery& row, const QVariant& songId);

private:
    // Predicted and current value of one axis; both 0 when the song has no row.
    void readAxis(const QVariant& songId, int axis, double* predicted, double* current);
    // Positions of the columns read by name, found once from the first row.
    void findColumns(const QSqlQuery& row);

    // Absent with a table: a query made without a connection would take the
    // default one, which belongs to another thread.
    std::optional<QSqlQuery> classification;
    const char* prefix = "";
    const ClassificationTable* table = nullptr;
    std::vector<int> columns;
};
