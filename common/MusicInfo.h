#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <vector>

// Start time, end time (seconds) and quadrant number of one tracking window.
using TrackingSegment = std::array<double, 3>;

// One song of the library, or one tracking job in the generator. A copy keeps
// the tags, file, length, tempo, current position and id, but not the predicted
// position or the tracking segments: those belong to the record analysed.
class MusicInfo : public QObject
{
public:
    MusicInfo();
    MusicInfo(int id, const QString& artist, const QString& title, const QString& album,
              const QString& year, const QString& genre, const QString& fileName, double duration,
              double arousal, double valence);
    MusicInfo(const MusicInfo& other);
    MusicInfo& operator=(const MusicInfo& other);
    ~MusicInfo() override = default;

    // Thayer quadrant: 1 (v>=0,a>=0), 2 (v<0,a>=0), 3 (v<0,a<0), 4 (v>=0,a<0).
    static int quadrant(double valence, double arousal);
    // Registers "MusicInfo", "MusicInfo*" and "MusicInfoList" for queued connections.
    static void registerMetaTypes();

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString artist() const { return m_artist; }
    void setArtist(const QString& artist) { m_artist = artist; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString album() const { return m_album; }
    void setAlbum(const QString& album) { m_album = album; }
    QString year() const { return m_year; }
    void setYear(const QString& year) { m_year = year; }
    QString genre() const { return m_genre; }
    void setGenre(const QString& genre) { m_genre = genre; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    // Beats per minute of the audio, as the analysis found it; 0 while unknown.
    double tempo() const { return m_tempo; }
    void setTempo(double bpm) { m_tempo = bpm; }
    bool hasTempo() const { return m_tempo > 0.0; }

    double arousal() const { return m_arousal; }
    void setArousal(double arousal) { m_arousal = arousal; }
    double valence() const { return m_valence; }
    void setValence(double valence) { m_valence = valence; }
    double predictedArousal() const { return m_predictedArousal; }
    void setPredictedArousal(double arousal) { m_predictedArousal = arousal; }
    double predictedValence() const { return m_predictedValence; }
    void setPredictedValence(double valence) { m_predictedValence = valence; }

    // Cuts the song into equal windows, one per value pair, each with its quadrant.
    void setTrackingSegments(const QVector<double>& arousalPerWindow,
                             const QVector<double>& valencePerWindow);
    const QVector<TrackingSegment>& trackingSegments() const { return m_trackingSegments; }
    int trackingSegmentCount() const { return m_trackingSegmentCount; }
    const std::vector<double>& segmentStarts() const { return m_segmentStarts; }
    const std::vector<double>& segmentEnds() const { return m_segmentEnds; }
    const std::vector<std::int8_t>& segmentQuadrants() const { return m_segmentQuadrants; }
    // Plain setters for segments made by hand; trackingSegments() stays as it was.
    void setSegmentStarts(const std::vector<double>& starts) { m_segmentStarts = starts; }
    void setSegmentEnds(const std::vector<double>& ends) { m_segmentEnds = ends; }
    void setSegmentQuadrants(const std::vector<std::int8_t>& quadrants)
    {
        m_segmentQuadrants = quadrants;
    }

private:
    void copyKeptFields(const MusicInfo& other);

    QString m_artist{QLatin1String("")};
    QString m_title{QLatin1String("")};
    QString m_album{QLatin1String("")};
    QString m_year{QLatin1String("")};
    QString m_genre{QLatin1String("")};
    QString m_fileName{QLatin1String("")};
    double m_duration = 0.0;
    double m_tempo = 0.0;
    double m_arousal = 0.0;
    double m_valence = 0.0;
    double m_predictedArousal = 0.0;
    double m_predictedValence = 0.0;
    QVector<TrackingSegment> m_trackingSegments;
    int m_trackingSegmentCount = 0;
    int m_id = -1;
    std::vector<double> m_segmentStarts;
    std::vector<double> m_segmentEnds;
    std::vector<std::int8_t> m_segmentQuadrants;
};

// Copying the list copies pointers; the records stay with their owner.
typedef QList<MusicInfo*> MusicInfoList;

Q_DECLARE_METATYPE(MusicInfo)
Q_DECLARE_METATYPE(MusicInfo*)
Q_DECLARE_METATYPE(MusicInfoList)
