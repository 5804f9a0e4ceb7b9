#pragma once

#include "song_data.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <future>
#include <memory>
#include <vector>

class MusicInfo;
class WaveformEnvelope;

// The generator's analysis of one song: arousal and valence for every
// 16384-sample window, handed to the record as tracking segments, and the
// tracking image drawn from them.
class MERhandler : public QObject
{
public:
    static const char* const kArousalTrackingModel;
    static const char* const kValenceTrackingModel;

    MERhandler(MusicInfo* song, QObject* parent);
    ~MERhandler() override;

    // Fills the song's tracking segments; they stay empty when either series fails.
    void predictTracking();
    // One prediction per window in time order, or null on failure. Every
    // model reads the same windowed extraction of the file, made once.
    std::unique_ptr<QVector<double>> runWindowPredict(const QString& modelFile);
    // Draws and saves "./resources/moodtrack/" + id + ".PNG", its stretches,
    // means and time columns just before it beside it (TrackingSummary);
    // false, saving nothing, when the song has no tracking segments.
    bool trackingPlotAndSave();

private:
    bool extractWindows();
    void saveSummary(int startColumn, int endColumn) const;

    MusicInfo* m_song;
    // The song-level models; the tracking never reads them.
    QString m_arousalModel;
    QString m_valenceModel;
    std::vector<Sentio::song_data> m_windows;
    // The last prediction's values per window, for the summary file.
    QVector<double> m_arousal;
    QVector<double> m_valence;
    bool m_extracted = false;
    // The image's own decode runs beside the prediction.
    std::future<std::unique_ptr<WaveformEnvelope>> m_wave;
};
