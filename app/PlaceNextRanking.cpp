/*
 * Orders the library for placing songs by hand. rank() filters out unsuitable songs and asks
 * disagreementOf() about the rest, which compares a song's stored prediction with the mean in its
 * tracking file. Those means stay in m_means per song id, under the stamp that stampOf() takes, so
 * a second ranking reads a file's contents again only when its stamp differs.
 */
#include "PlaceNextRanking.h"

#include "TrackingSummary.h"

#include <QFile>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

namespace {

// Stored values come back as they were written; only a real move differs.
const double kSameValue = 1e-9;

bool isPlaceholder(const MusicInfo* song)
{
    return song->title() == QLatin1String("ND");
}

} // namespace

// The summary is saved whole into a new file, so a new drawing has another
// inode or time.
bool PlaceNextRanking::stampOf(const QString& path, FileStamp& stamp)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    stamp = {qint64(st.st_ino), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec),
             qint64(st.st_size)};
    return true;
}

bool PlaceNextRanking::isCorrected(const MusicInfo& song)
{
    // A move on one axis is enough to count as corrected.
    return std::abs(song.arousal() - song.predictedArousal()) > kSameValue ||
           std::abs(song.valence() - song.predictedValence()) > kSameValue;
}

double PlaceNextRanking::disagreementOf(const MusicInfo& song)
{
    if (song.id() < 0)
        return -1.0;
    FileStamp file;
    if (!stampOf(TrackingSummary::filePath(song.id()), file)) {
        m_means.remove(song.id());
        return -1.0;
    }
    auto known = m_means.find(song.id());
    if (known == m_means.end() || !(known->file == file)) {
        TrackingSummary summary;
        const bool readable = TrackingSummary::read(song.id(), summary);
        known = m_means.insert(song.id(),
                               {file, readable, QPointF(summary.meanValence, summary.meanArousal)});
    }
    if (!known->readable)
        return -1.0;
    // The mean has valence in x and arousal in y. A prediction of arousal 0.5, valence 0.2 against
    // a mean of (0.5, 0.1) gives hypot(0.4, -0.3) = 0.5.
    return std::hypot(song.predictedArousal() - known->values.y(),
                      song.predictedValence() - known->values.x());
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
    // Waiting songs are appended before the cut, so they get the places the measured ones leave: 3
    // measured, 4 waiting and a count of 5 keep two of them. A negative count gives an empty list.
    if (measured.size() > count)
        measured.resize(std::max(0, count));
    return measured;
}
