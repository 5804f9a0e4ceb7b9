#pragma once

#include "MusicInfo.h"

#include <QHash>
#include <QPointF>
#include <QVector>

// Which songs the user should place next: those whose song-level prediction
// and the mean of their tracking windows disagree most, so whose values are
// least certain. Songs the user has placed already are left out. The means
// read are kept: a song's stretch file is written once, with its image.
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
    // Mean (valence, arousal) of the windows of each song read so far.
    QHash<int, QPointF> m_means;
};
