/*
 * Builds playlists from distances on the mood plane. Both builders start from nearSongs(), which
 * lists the library positions within the threshold of one point, sorted by distance. aroundPoint()
 * cuts that list to length, while alongPath() makes one list per path point and shares the songs
 * out greedily among the points.
 */
#include "ProximityPlaylist.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A song near one point; `song` is its position in the library.
struct Candidate
{
    double distance;
    int song;
};

// Every song near (arousal, valence), closest first, equal distances in library order.
std::vector<Candidate> nearSongs(const MusicInfoList& library, double arousal, double valence,
                                 double threshold)
{
    std::vector<Candidate> near;
    for (int i = 0; i < library.size(); ++i) {
        const MusicInfo* song = library.at(i);
        const double d = std::sqrt((song->arousal() - arousal) * (song->arousal() - arousal) +
                                   (song->valence() - valence) * (song->valence() - valence));
        if (d < threshold)
            near.push_back({d, i});
    }
    // The stable sort keeps equal distances in library order, and closestFree() relies on the
    // sorting: the first free entry it meets is the closest.
    std::stable_sort(near.begin(), near.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance;
    });
    return near;
}

// The closest candidate of `near` whose song is still free, or null.
const Candidate* closestFree(const std::vector<Candidate>& near, const std::vector<bool>& chosen)
{
    for (const Candidate& c : near) {
        if (!chosen[c.song])
            return &c;
    }
    return nullptr;
}

} // namespace

MusicInfoList ProximityPlaylist::aroundPoint(const MusicInfoList& library, double arousal,
                                             double valence, double threshold, int maxSongs)
{
    const std::vector<Candidate> near = nearSongs(library, arousal, valence, threshold);
    const std::size_t count =
        maxSongs < 0 ? near.size() : std::min(near.size(), static_cast<std::size_t>(maxSongs));
    MusicInfoList playlist;
    for (std::size_t i = 0; i < count; ++i)
        playlist.append(library.at(near[i].song));
    return playlist;
}

MusicInfoList ProximityPlaylist::alongPath(const MusicInfoList& library, const QList<QPointF>& path,
                                           double threshold)
{
    std::vector<std::vector<Candidate>> near;
    // Path points carry arousal in y and valence in x, while nearSongs() takes arousal first,
    // hence the swapped order.
    for (const QPointF& p : path)
        near.push_back(nearSongs(library, p.y(), p.x(), threshold));

    std::vector<bool> chosen(library.size(), false);
    std::vector<int> songOfPoint(path.size(), -1);
    // A pass fills one point, so path.size() passes are enough. Say point 0 is near A (0.1) and B
    // (0.3), and point 1 near A (0.05): the first pass gives A to point 1, the second gives B to
    // point 0, and the playlist is B, A.
    for (int pass = 0; pass < path.size(); ++pass) {
        int bestPoint = -1;
        const Candidate* best = nullptr;
        for (int p = 0; p < path.size(); ++p) {
            const Candidate* c = songOfPoint[p] < 0 ? closestFree(near[p], chosen) : nullptr;
            if (c && (!best || c->distance < best->distance)) {
                best = c;
                bestPoint = p;
            }
        }
        // No open point has a free song left, and further passes would find the same.
        if (!best)
            break;
        songOfPoint[bestPoint] = best->song;
        chosen[best->song] = true;
    }

    MusicInfoList playlist;
    // Points left without a song are skipped, so the playlist can be shorter than the path.
    for (int song : songOfPoint) {
        if (song >= 0)
            playlist.append(library.at(song));
    }
    return playlist;
}
