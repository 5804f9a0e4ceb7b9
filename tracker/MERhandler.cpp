/*
 * Predicts arousal and valence for the windows of one song, stores them as the song's tracking
 * segments and has the tracking image drawn from them. predictTracking() comes first: it starts
 * the waveform decode on another thread, extracts the features once and runs both models over
 * them. trackingPlotAndSave() then waits for that decode and draws. The two series are also kept
 * in the handler, because the summary written beside the image needs the values as well as the
 * segments.
 */
#include "MERhandler.h"

#include "MoodExtractor.h"
#include "MusicInfo.h"
#include "QsLog.h"
#include "TrackingImage.h"
#include "TrackingSummary.h"
#include "WaveformEnvelope.h"

#include <QDebug>
#include <QFile>

using Sentio::MoodExtractor;
using Sentio::song_data;

// These paths are relative, so they depend on the process's current directory.
const char* const MERhandler::kArousalTrackingModel = "./resources/mer_data/arousal_tracking.svm";
const char* const MERhandler::kValenceTrackingModel = "./resources/mer_data/valence_tracking.svm";

// The song is borrowed, not owned: it must outlive the handler, which writes the segments into it.
MERhandler::MERhandler(MusicInfo* song, QObject* parent)
    : QObject(parent), m_song(song),
      m_arousalModel(QStringLiteral("./resources/mer_data/default_arousal_model.svm")),
      m_valenceModel(QStringLiteral("./resources/mer_data/default_valence_model.svm"))
{
    MoodExtractor::setDebug(false);
}

MERhandler::~MERhandler() = default;

void MERhandler::predictTracking()
{
    // Started before the extraction so that both run at once. A retry finds the future still valid
    // and does not decode again. A future from std::async waits in its destructor, so destroying
    // the handler during a decode blocks until it has finished.
    if (!m_wave.valid())
        m_wave = std::async(std::launch::async, &TrackingImage::decodeWaveform, m_song->fileName());
    // A retry after a failure reads the file afresh.
    m_extracted = false;
    m_windows.clear();
    LOG_INFO() << "[MERhandler::predictTracking] Starting valence predict.";
    const std::unique_ptr<QVector<double>> valence =
        runWindowPredict(QLatin1String(kValenceTrackingModel));
    LOG_INFO() << "[MERhandler::predictTracking] Starting arousal predict.";
    const std::unique_ptr<QVector<double>> arousal =
        runWindowPredict(QLatin1String(kArousalTrackingModel));
    m_arousal.clear();
    m_valence.clear();
    // Both series are needed, so one failure leaves the song's segments untouched and the stored
    // values empty. Valence is predicted first, but arousal is the first argument here.
    if (valence && arousal) {
        m_song->setTrackingSegments(*arousal, *valence);
        m_arousal = *arousal;
        m_valence = *valence;
    }
    LOG_INFO() << "[MERhandler::predictTracking] Finished.";
}

std::unique_ptr<QVector<double>> MERhandler::runWindowPredict(const QString& modelFile)
{
    if (!extractWindows()) {
        LOG_ERROR() << "[MERhandler::runWindowPredict] Error during feature extraction.";
        return nullptr;
    }
    LOG_INFO() << "[MERhandler::runWindowPredict] Started normalizing features.";
    // The library calls report success as 1; other results end this prediction with null.
    if (MoodExtractor::NormalizeFeatures(m_windows, false) != 1) {
        LOG_ERROR() << "[MERhandler::runWindowPredict] Error during the normalization process.";
        return nullptr;
    }
    LOG_INFO() << "[MERhandler::runWindowPredict] Started predicting song value.";
    std::vector<double> predictions;
    if (MoodExtractor::PredictSongValue(QFile::encodeName(modelFile).toStdString(), m_windows,
                                        predictions) != 1) {
        LOG_ERROR() << "[MERhandler::runWindowPredict] Error during the predicting value process.";
        return nullptr;
    }
    auto series = std::make_unique<QVector<double>>();
    series->reserve(int(predictions.size()));
    for (double value : predictions) {
        series->append(value);
        qDebug().nospace() << value << ' ';
    }
    LOG_INFO() << "[MERhandler::runWindowPredict] Finished windows predict.";
    return series;
}

// The first model's call extracts; the second reuses the records, which the
// library never changes.
bool MERhandler::extractWindows()
{
    if (m_extracted)
        return !m_windows.empty();
    // Set before the attempt, so a failure is remembered too: the second model's call returns
    // false at once instead of reading a bad file again. predictTracking() clears it for a retry.
    m_extracted = true;
    LOG_INFO() << "[MERhandler::runWindowPredict] Starting to extract features.";
    const std::string path = QFile::encodeName(m_song->fileName()).toStdString();
    MoodExtractor::ExtractFeatures({path}, m_windows, false, 1);
    // Reported errors are logged but do not decide the outcome; what counts is whether any window
    // came back.
    for (const std::string& reason : MoodExtractor::LastErrors())
        LOG_WARN() << "[MERhandler::runWindowPredict]" << QFile::decodeName(QByteArray::fromStdString(reason));
    return !m_windows.empty();
}

bool MERhandler::trackingPlotAndSave()
{
    // Saved once the image is drawn (the columns are the drawing's) and
    // before it is saved: whoever sees the image finds its stretches beside it.
    const TrackingImage::BeforeSave summary = [this](const TrackingImage::TimeColumns& columns) {
        saveSummary(columns.start, columns.end);
    };
    // Without a pending decode or without segments, the overload that takes no waveform handles
    // the call, and a pending decode stays unused.
    if (!m_wave.valid() || m_song->segmentStarts().empty())
        return TrackingImage::trackingPlotAndSave(*m_song, summary);
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] Started decoding the mp3 file: "
               << m_song->fileName();
    // get() blocks until the decode is done, hands over the waveform and leaves m_wave invalid. A
    // second call without a new prediction therefore takes the branch above.
    return TrackingImage::plotAndSave(*m_song, m_wave.get(), summary);
}

// A by-product: the image is drawn whether or not its summary could be saved.
void MERhandler::saveSummary(int startColumn, int endColumn) const
{
    // Segments and values stem from the same prediction, so index i means the same window in each
    // list.
    TrackingSummary summary =
        TrackingSummary::fromWindows(m_song->segmentStarts(), m_song->segmentEnds(),
                                     m_song->segmentQuadrants(), m_arousal, m_valence);
    summary.startColumn = startColumn;
    summary.endColumn = endColumn;
    // A length the segments cannot be timed by gives stretches no reader
    // would take; the image fails on it too.
    TrackingSummary check;
    QString why;
    // The summary is formatted and parsed back as a trial, so a text the reader would reject is
    // logged with its reason and never written.
    if (!TrackingSummary::parse(summary.format(), check, &why)) {
        LOG_WARN() << "[MERhandler::saveSummary] No summary for " << m_song->fileName() << ": "
                   << why;
        return;
    }
    summary.write(m_song->id());
}
