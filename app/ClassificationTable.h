#pragma once

#include <QHash>
#include <QSqlDatabase>

#include <utility>

// The arousal and valence rows of every song, read by one statement: a whole
// library is then read with two statements rather than two more per song.
class ClassificationTable
{
public:
    // A failing statement is logged at ERROR under logPrefix; the table is
    // then empty.
    ClassificationTable(const QSqlDatabase& database, const char* logPrefix);

    // Predicted and current value of a song's axis, as the first of its rows
    // holds them; false, and both untouched, when it has none.
    bool find(qint64 songId, int axis, double* predicted, double* current) const;

private:
    static quint64 key(qint64 songId, int axis);

    QHash<quint64, std::pair<double, double>> values;
};
