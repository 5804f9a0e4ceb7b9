#include "MERhandler.h"

#include "MoodExtractor.h"
#include "MusicInfo.h"
#include "QsLog.h"
#include "TrackingSummary.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using Sentio::MoodExtractor;
using Sentio::song_data;

const char* const MERhandler::kCacheDir = "./resources/mer_data/song_data_cache/";
const char* const MERhandler::kTrackingImageDir = "./resources/moodtrack/";
const char* const MERhandler::kArousalModel = "./resources/mer_data/arousal_model.svm";
const char* const MERhandler::kValenceModel = "./resources/mer_data/valence_model.svm";
const char* const MERhandler::kDefaultArousalModel =
    "./resources/mer_data/default_arousal_model.svm";
const char* const MERhandler::kDefaultValenceModel =
    "./resources/mer_data/default_valence_model.svm";

namespace {

const double kFailed = std::numeric_limits<double>::infinity();

// Paths reach the library in the file system's own encoding, so that names
// outside ASCII open.
std::string encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// libsentio says why a file gave no record (or only part of one); the user
// sees it in the log beside the file's path.
void logExtractionErrors(const char* where, const QStringList& paths)
{
    for (const std::string& reason : MoodExtractor::LastErrors())
        LOG_WARN() << "[MERhandler::" << where << "] cannot fully analyse "
                   << paths.join(QStringLiteral(", ")) << ": "
                   << QFile::decodeName(QByteArray::fromStdString(reason));
}

} // namespace

std::recursive_mutex& MERhandler::libraryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

MERhandler::MERhandler(MusicInfo* song, QObject* parent) : QObject(parent), m_song(song) {}

QString MERhandler::cacheFilePath(int id)
{
    return QLatin1String(kCacheDir) + QString::number(id) + QLatin1String(".dat");
}

QString MERhandler::trackingImagePath(int id)
{
    return QLatin1String(kTrackingImageDir) + QString::number(id) + QLatin1String(".PNG");
}

bool MERhandler::predictMood()
{
    // Both values come from the same models and table: a retraining must not
    // slip in between them.
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    const double arousal = runCompletePredict(QLatin1String(kArousalModel));
    const double valence = runCompletePredict(QLatin1String(kValenceModel));
    if (arousal == kFailed || valence == kFailed)
        return false;
    m_song->setArousal(arousal);
    m_song->setValence(valence);
    adoptDecodedLength();
    adoptTempo();
    return true;
}

void MERhandler::adoptTempo()
{
    const double bpm = tempoOf(m_record);
    if (bpm > 0.0)
        m_song->setTempo(bpm);
}

double MERhandler::tempoOf(const song_data& record)
{
    if (record.windowed != 0 || record.vectors.size() != 1 || record.vectors.front().empty())
        return 0.0;
    const double bpm = record.vectors.front().back();
    // A file the tracker could not read gives 0; a damaged cache anything.
    return std::isfinite(bpm) && bpm > 0.0 && bpm < 1000.0 ? bpm : 0.0;
}

double MERhandler::cachedTempo(int id)
{
    if (id < 0 || !QFile::exists(cacheFilePath(id)))
        return 0.0;
    return tempoOf(loadFeatureCache(id));
}

// A header can announce what the file does not hold (a Xing frame count that
// lies, a bit rate that changes midway, a file cut short); the tracking job,
// the image and the table then follow the audio that was analysed.
void MERhandler::adoptDecodedLength()
{
    if (m_record.rate <= 0.0 || m_record.samples <= 0)
        return;
    const double decoded = static_cast<double>(m_record.samples) / m_record.rate;
    if (std::abs(decoded - m_song->duration()) <= kLengthSlackSeconds)
        return;
    LOG_INFO() << "[MERhandler::predictMood] " << m_song->fileName() << " holds" << decoded
               << "s of audio, not the announced" << m_song->duration() << "s";
    m_song->setDuration(decoded);
}

bool MERhandler::extractRecord()
{
    // The second model of a new song reuses the first extraction (or its failure).
    if (m_extraction != Extraction::NotTried)
        return m_extraction == Extraction::Done;
    m_extraction = Extraction::Failed;
    std::vector<song_data> records;
    const int result =
        MoodExtractor::ExtractFeatures({encoded(m_song->fileName())}, records, true, 1);
    logExtractionErrors("runCompletePredict", {m_song->fileName()});
    if (result != 1) {
        LOG_ERROR() << "[MERhandler::runCompletePredict ExtractFeatures] error during extraction";
        return false;
    }
    if (MoodExtractor::NormalizeFeatures(records, false) != 1) {
        LOG_ERROR() << "[MERhandler::runCompletePredict NormalizeFeatures] error during "
                       "normalization process";
        return false;
    }
    if (records.empty())
        return false;
    m_record = records.front();
    m_extraction = Extraction::Done;
    return true;
}

double MERhandler::runCompletePredict(const QString& modelFile)
{
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    const int id = m_song->id();
    // A song not yet in the database (id -1) has no cache file of its own.
    const QString cache = cacheFilePath(id);
    bool loaded = false;
    if (id >= 0 && m_extraction == Extraction::NotTried && QFile::exists(cache)) {
        qDebug() << "Loading features";
        song_data record;
        loaded = MoodExtractor::LoadSongData(record, encoded(cache)) == 1;
        qDebug() << "finished Loading features";
        if (loaded) {
            m_record = record;
            m_extraction = Extraction::Done;
        } else {
            LOG_WARN() << "[MERhandler::runCompletePredict LoadSongData] unreadable cache file "
                       << cache << ", extracting " << m_song->fileName() << " again";
        }
    }
    if (!loaded && !extractRecord())
        return kFailed;
    // The table on disk belongs to the models on disk (retraining rewrites
    // both); a cached record must not be scaled by whatever table is loaded.
    if (loaded && MoodExtractor::NormalizeFeatures({m_record}, false) != 1) {
        LOG_ERROR() << "[MERhandler::runCompletePredict NormalizeFeatures] error during "
                       "normalization process";
        return kFailed;
    }

    std::vector<double> predictions;
    if (MoodExtractor::PredictSongValue(encoded(modelFile), {m_record}, predictions) != 1) {
        LOG_ERROR() << "[MERhandler::runCompletePredict PredictSongValue] error predicting value";
        return kFailed;
    }
    return predictions.size() == 1 ? predictions.front() : kFailed;
}

void MERhandler::saveFeatureCache()
{
    // An empty record in the cache would make every later prediction of the
    // song fail; without an id the file would be shared by all new songs.
    if (m_song->id() < 0 || m_record.vectors.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    MoodExtractor::SaveSongData(m_record, encoded(cacheFilePath(m_song->id())));
}

song_data MERhandler::loadFeatureCache(int id)
{
    song_data record;
    if (id < 0)
        return record;
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    MoodExtractor::LoadSongData(record, encoded(cacheFilePath(id)));
    return record;
}

std::vector<song_data> MERhandler::loadFeatureCaches(QList<int> ids)
{
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    std::vector<song_data> records;
    for (int id : ids) {
        song_data record;
        if (id < 0 || !QFile::exists(cacheFilePath(id))
            || MoodExtractor::LoadSongData(record, encoded(cacheFilePath(id))) != 1)
            return {};
        records.push_back(record);
    }
    return records;
}

bool MERhandler::trainModel(const QString& modelFile, QStringList paths, QList<double> values,
                            QList<int> ids, int* trainedOn)
{
    if (trainedOn)
        *trainedOn = 0;
    qDebug() << "[trainModel] Start";
    if (values.size() != paths.size() || ids.size() != paths.size()) {
        LOG_ERROR() << "[MERhandler::trainModel] " << values.size() << " values for "
                    << paths.size() << " songs";
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    std::vector<song_data> records = loadFeatureCaches(ids);
    std::vector<double> targets(values.begin(), values.end());
    bool complete = true;
    if (records.size() != std::size_t(paths.size())) {
        records.clear();
        targets.clear();
        // One song at a time, so that a song the library cannot read drops
        // out with its own value instead of shifting the values of the rest.
        for (int i = 0; i < paths.size(); ++i) {
            song_data record = loadFeatureCache(ids[i]);
            if (record.vectors.empty()) {
                std::vector<song_data> extracted;
                if (MoodExtractor::ExtractFeatures({encoded(paths[i])}, extracted, true, 1) != 1) {
                    LOG_ERROR() << "[MERhandler::trainModel ExtractFeatures] error during extraction";
                    return false;
                }
                logExtractionErrors("trainModel", {paths[i]});
                if (extracted.empty() || extracted.front().vectors.empty()) {
                    LOG_ERROR() << "[MERhandler::trainModel] no features for " << paths[i]
                                << ", left out of the model";
                    complete = false;
                    continue;
                }
                record = extracted.front();
            }
            records.push_back(record);
            targets.push_back(values[i]);
        }
        if (records.empty()) {
            LOG_ERROR() << "[MERhandler::trainModel] no song to train " << modelFile << " with";
            return false;
        }
        if (MoodExtractor::NormalizeFeatures(records, true) != 1) {
            LOG_ERROR() << "[MERhandler::trainModel NormalizeFeatures] error during "
                           "normalization process";
            return false;
        }
    }
    if (MoodExtractor::TrainRegressionModel(encoded(modelFile), records, targets) != 1) {
        LOG_ERROR() << "[MERhandler::trainModel TrainRegressionModel] error during mood model "
                       "creation";
        return false;
    }
    if (trainedOn)
        *trainedOn = int(records.size());
    return complete;
}

bool MERhandler::retrainModels(QList<MusicInfo*> songs, bool* written, int* leftOut)
{
    QStringList paths;
    QList<double> arousal;
    QList<double> valence;
    QList<int> ids;
    for (const MusicInfo* song : songs) {
        paths << song->fileName();
        arousal << song->arousal();
        valence << song->valence();
        ids << song->id();
    }
    // Both models from the same table: nothing else drives the library meanwhile.
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    int arousalSongs = 0;
    int valenceSongs = 0;
    const bool arousalDone = trainModel(QLatin1String(kArousalModel), paths, arousal, ids, &arousalSongs);
    const bool valenceDone = trainModel(QLatin1String(kValenceModel), paths, valence, ids, &valenceSongs);
    if (written)
        *written = arousalSongs > 0 || valenceSongs > 0;
    if (leftOut)
        *leftOut = songs.size() - std::max(arousalSongs, valenceSongs);
    return arousalDone && valenceDone;
}

void MERhandler::removeSongFiles(int id)
{
    for (const QString& path :
         {cacheFilePath(id), trackingImagePath(id), TrackingSummary::filePath(id)})
        if (QFile::exists(path))
            QFile::remove(path);
}

void MERhandler::removeAllAnalysisFiles()
{
    QDir cache{QLatin1String(kCacheDir)};
    for (const QString& name : cache.entryList(QDir::Files | QDir::Hidden))
        cache.remove(name);
    // The shipped image is "default.PNG" while the views' name is lower case:
    // any case of the extension marks the default image.
    QDir images{QLatin1String(kTrackingImageDir)};
    for (const QString& name : images.entryList(QDir::Files | QDir::Hidden))
        if (!name.endsWith(QLatin1String("default.png"), Qt::CaseInsensitive))
            images.remove(name);
}

void MERhandler::removeTrackingFilesExcept(const QSet<int>& ids)
{
    // Songs removed while their images were being drawn leave them behind,
    // and a later song given the same id would show them and their stretches.
    const QRegularExpression ownFile(QStringLiteral("^(\\d+)\\.(PNG|txt)$"));
    QDir dir{QLatin1String(kTrackingImageDir)};
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = ownFile.match(name);
        if (m.hasMatch() && !ids.contains(m.captured(1).toInt()))
            dir.remove(name);
    }
}

void MERhandler::restoreDefaultModels()
{
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    const std::pair<const char*, const char*> models[] = {
        {kArousalModel, kDefaultArousalModel}, {kValenceModel, kDefaultValenceModel}};
    for (const auto& model : models) {
        const QString user = QLatin1String(model.first);
        if (QFile::exists(user))
            QFile::remove(user);
        QFile::copy(QLatin1String(model.second), user);
    }
}
