#pragma once

#include "MusicInfo.h"

#include <QHash>
#include <QPointF>
#include <QVector>

// Which songs the user should place next: those whose song-level prediction
// and the mean of their tracking windows disagree most, so whose values are
// least certain. Songs the user has placed already are left out. The means
// read are kept with the identity of the file they came from, so a file
// gone or written anew (a removed song's id given to a new one) is read
// again; a refresh costs one stat per song.
class PlaceNextRanking
{
public:
    struct Entry
    {
        MusicInfo* song = nullptr;
        // Euclidean distance on the plane; negative while unmeasured.
        double disagreement = -1.0;
        bool measured() const { return disagreement >= 0.0; }
    };

    // Up to `count` entries: the measured songs by falling disagreement, then
    // songs whose tracking is not drawn yet, in library order (they may be
    // as uncertain; nothing says yet). Placeholders ("ND") never count.
    QVector<Entry> rank(const MusicInfoList& library, int count);
    // The song's values are the user's, not the prediction.
    static bool isCorrected(const MusicInfo& song);
    // Distance between the predicted position and the windows' mean, or -1
    // when the song has no readable stretch file.
    double disagreementOf(const MusicInfo& song);

private:
    // Which file a path names: inode, modification time and size.
    struct FileStamp
    {
        qint64 inode = 0;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        qint64 size = -1;
        bool operator==(const FileStamp& o) const
        {
            return inode == o.inode && seconds == o.seconds && nanoseconds == o.nanoseconds &&
                   size == o.size;
        }
    };
    // False when there is no file at `path`.
    static bool stampOf(const QString& path, FileStamp& stamp);

    struct Mean
    {
        FileStamp file;
        // The file could be read: `values` holds its windows' mean
        // (valence, arousal). A malformed file is not read (and logged) again.
        bool readable = false;
        QPointF values;
    };
    QHash<int, Mean> m_means;
};
