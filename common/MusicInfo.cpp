/*
 * Holds a song's tags and mood values and derives its tracking segments. Copy construction and
 * assignment share copyKeptFields(), so both keep the same set of fields. setTrackingSegments()
 * labels each window through quadrant() and fills the combined list and the three parallel vectors
 * together.
 */
#include "MusicInfo.h"

#include <QDebug>

MusicInfo::MusicInfo() = default;

MusicInfo::MusicInfo(int id, const QString& artist, const QString& title, const QString& album,
                     const QString& year, const QString& genre, const QString& fileName,
                     double duration, double arousal, double valence)
    : m_artist(artist), m_title(title), m_album(album), m_year(year), m_genre(genre),
      m_fileName(fileName), m_duration(duration), m_arousal(arousal), m_valence(valence), m_id(id)
{
}

// QObject cannot be copied, so the copy gets a fresh base with no parent or connections.
MusicInfo::MusicInfo(const MusicInfo& other) : QObject()
{
    copyKeptFields(other);
}

MusicInfo& MusicInfo::operator=(const MusicInfo& other)
{
    if (this != &other) {
        copyKeptFields(other);
        // The target may still hold results for its former song; clearing them leaves it like a
        // newly constructed copy.
        m_predictedArousal = 0.0;
        m_predictedValence = 0.0;
        setTrackingSegments({}, {});
    }
    return *this;
}

void MusicInfo::copyKeptFields(const MusicInfo& other)
{
    m_id = other.m_id;
    m_artist = other.m_artist;
    m_title = other.m_title;
    m_album = other.m_album;
    m_year = other.m_year;
    m_genre = other.m_genre;
    m_fileName = other.m_fileName;
    m_duration = other.m_duration;
    m_tempo = other.m_tempo;
    m_arousal = other.m_arousal;
    m_valence = other.m_valence;
}

int MusicInfo::quadrant(double valence, double arousal)
{
    // Zero counts as positive: (0, 0) gives 1, while valence -0.2 with arousal 0.5 gives 2.
    if (arousal >= 0.0)
        return valence >= 0.0 ? 1 : 2;
    return valence >= 0.0 ? 4 : 3;
}

void MusicInfo::registerMetaTypes()
{
    qRegisterMetaType<MusicInfo>("MusicInfo");
    qRegisterMetaType<MusicInfo*>("MusicInfo*");
    qRegisterMetaType<MusicInfoList>("MusicInfoList");
}

void MusicInfo::setTrackingSegments(const QVector<double>& arousalPerWindow,
                                    const QVector<double>& valencePerWindow)
{
    // On a mismatch the earlier segments stay as they were.
    if (arousalPerWindow.size() != valencePerWindow.size()) {
        qDebug("MusicInfo::setTrackingSegments - Vector size doesn't match.");
        return;
    }
    const int n = arousalPerWindow.size();
    m_segmentStarts.clear();
    m_segmentEnds.clear();
    m_segmentQuadrants.clear();
    m_trackingSegments.clear();
    m_trackingSegmentCount = n;
    if (n == 0)
        return;

    // The duration must be set beforehand; changing it later does not move the segments. With 30
    // seconds and 4 windows the step is 7.5, so the second window runs from 7.5 to 15.
    const double step = m_duration / n;
    double t = 0.0;
    m_trackingSegments.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int q = quadrant(valencePerWindow.at(i), arousalPerWindow.at(i));
        m_segmentStarts.push_back(t);
        m_segmentEnds.push_back(t + step);
        m_segmentQuadrants.push_back(static_cast<std::int8_t>(q));
        m_trackingSegments.append({t, t + step, static_cast<double>(q)});
        t += step;
    }
}
