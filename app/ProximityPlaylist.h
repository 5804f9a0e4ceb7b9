#pragma once

#include "MusicInfo.h"

#include <QList>
#include <QPointF>

// Playlists of the songs near a place on the arousal-valence plane, by the
// Euclidean distance over the songs' current arousal and valence. A song is
// near only when its distance is strictly below the threshold. Songs at
// exactly equal distances keep their order in the library: none displaces
// another.
class ProximityPlaylist
{
public:
    // The songs near (arousal, valence), closest first. maxSongs limits the
    // count; a negative maxSongs takes them all.
    static MusicInfoList aroundPoint(const MusicInfoList& library, double arousal, double valence,
                                     double threshold, int maxSongs);
    // At most one song per point of the path (x valence, y arousal) and each
    // song at most once, in the order of the path. Pass after pass, the
    // closest pair of a free point and a free song is matched; on equal
    // distances the earlier point, then the earlier song, wins.
    static MusicInfoList alongPath(const MusicInfoList& library, const QList<QPointF>& path,
                                   double threshold);
};
