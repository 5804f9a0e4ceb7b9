#include "PlaceNextRanking.h"

#include "TrackingSummary.h"

#include <algorithm>
#include <cmath>

namespace {

// Stored values come back as they were written; only a real move differs.
const double kSameValue = 1e-9;

bool isPlaceholder(const MusicInfo* song)
{
    return song->title() == QLatin1String("ND");
}

} // namespace

bool PlaceNextRanking::isCorrected(const MusicInfo& song)
{
    return std::abs(song.arousal() - song.predictedArousal()) > kSameValue ||
           std::abs(song.valence() - song.predictedValence()) > kSameValue;
}

double PlaceNextRanking::disagreementOf(const MusicInfo& song)
{
    if (song.id() < 0)
        return -1.0;
    auto known = m_means.constFind(song.id());
    if (known == m_means.constEnd()) {
        TrackingSummary summary;
        if (!TrackingSummary::read(song.id(), summary))
            return -1.0;
        known = m_means.insert(song.id(), QPointF(summary.meanValence, summary.meanArousal));
    }
    return std::hypot(song.predictedArousal() - known->y(), song.predictedValence() - known->x());
}

QVector<PlaceNextRanking::Entry> PlaceNextRanking::rank(const MusicInfoList& library, int count)
{
    QVector<Entry> measured;
    QVector<Entry> waiting;
    for (MusicInfo* song : library) {
        if (!song || isPlaceholder(song) || isCorrected(*song))
            continue;
        const Entry entry{song, disagreementOf(*song)};
        (entry.measured() ? measured : waiting).append(entry);
    }
    std::stable_sort(measured.begin(), measured.end(), [](const Entry& a, const Entry& b) {
        return a.disagreement > b.disagreement;
    });
    measured += waiting;
    if (measured.size() > count)
        measured.resize(std::max(0, count));
    return measured;
}
