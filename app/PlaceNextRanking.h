#pragma once

#include "MusicInfo.h"

#include <QVector>

// Which songs the user should place next: those whose song-level prediction
// and the mean of their tracking windows disagree most, so whose values are
// least certain. Songs the user has placed already are left out.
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
    static QVector<Entry> rank(const MusicInfoList& library, int count);
    // The song's values are the user's, not the prediction.
    static bool isCorrected(const MusicInfo& song);
    // Distance between the predicted position and the windows' mean, or -1
    // when the song has no readable stretch file.
    static double disagreementOf(const MusicInfo& song);
};
