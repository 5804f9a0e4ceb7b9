#pragma once

#include <QList>
#include <QString>

// One song's four classification values, as the database keeps them.
struct SongValues
{
    int id = -1;
    double predictedArousal = 0.0;
    double arousal = 0.0;
    double predictedValence = 0.0;
    double valence = 0.0;
};

// The values of many songs in a text file of their own: one line per song,
// id and the four values separated by tabs, each number written so that it
// reads back to the same double.
class SongValuesFile
{
public:
    // Written to a temporary file, flushed to disk and renamed into place:
    // the file is either the old one or the whole new one.
    static bool write(const QString& path, const QList<SongValues>& values);
    // False, `values` untouched, for a missing file or any line that is not
    // an id and four finite numbers.
    static bool read(const QString& path, QList<SongValues>* values);
};
