#pragma once

#include "SongMoodAnalysis.h"
#include "song_data.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

class MusicInfo;

// The application's bridge between song records and the mood analysis
// library: whole-song prediction with the two user models, the per-song
// feature cache, retraining from the user's values and the clean-up of the
// analysis files. One handler serves one song and is deleted at once.
class MERhandler : public QObject, public SongMoodAnalysis
{
    Q_OBJECT

public:
    static const char* const kCacheDir;
    static const char* const kTrackingImageDir;
    static const char* const kArousalModel;
    static const char* const kValenceModel;
    static const char* const kDefaultArousalModel;
    static const char* const kDefaultValenceModel;

    explicit MERhandler(MusicInfo* song, QObject* parent = nullptr);

    // Decoded and announced lengths further apart than this are two stories;
    // the decoded one is kept.
    static constexpr double kLengthSlackSeconds = 0.5;

    // Sets the song's current arousal and valence, and its length to the
    // audio the analysis decoded when the announced one disagrees; false,
    // nothing changed, when either prediction fails.
    bool predictMood() override;
    // The song's whole-song prediction with one model; +infinity on failure.
    // The features are extracted at most once per handler.
    double runCompletePredict(const QString& modelFile);
    // Writes the record to the song's cache file; nothing for a song without
    // a database id (below 0) or a record without vectors.
    void saveFeatureCache() override;

    // "./resources/mer_data/song_data_cache/" + id + ".dat"
    static QString cacheFilePath(int id);
    // "./resources/moodtrack/" + id + ".PNG"
    static QString trackingImagePath(int id);
    // The cached record of `id`; an empty record for an id below 0.
    static Sentio::song_data loadFeatureCache(int id);
    // The cached records of all ids in order, or none as soon as one is
    // missing or unreadable.
    static std::vector<Sentio::song_data> loadFeatureCaches(QList<int> ids);
    // The tempo (beats per minute) a whole-song record ends with; 0 when the
    // record holds none (windowed, empty, or a value no tempo can have).
    static double tempoOf(const Sentio::song_data& record);
    // The tempo in the cache file of `id`; 0 when there is none to read.
    static double cachedTempo(int id);
    // Retrains one model from one value per song; records come from the
    // cache or are extracted. False when any song gave no record (the others
    // are still used) or when the library fails. `trainedOn`, when given,
    // receives how many songs the written model learnt from (0: not written).
    static bool trainModel(const QString& modelFile, QStringList paths, QList<double> values,
                           QList<int> ids, int* trainedOn = nullptr);
    // Both user models from the songs' current values; true when both succeed.
    // `written` tells whether either model file was rewritten, `leftOut` how
    // many songs gave no record.
    static bool retrainModels(QList<MusicInfo*> songs, bool* written = nullptr,
                              int* leftOut = nullptr);
    static void removeSongFiles(int id);
    // Every cache file and every tracking image but the default one.
    static void removeAllAnalysisFiles();
    // The tracking images and stretch files of every id not in `ids`.
    static void removeTrackingFilesExcept(const QSet<int>& ids);
    static void restoreDefaultModels();

    // The library serves one caller at a time per process; every call to it
    // from the application is made holding this lock. Recursive, so that a
    // whole prediction or retraining can hold it across its steps.
    static std::recursive_mutex& libraryMutex();

private:
    enum class Extraction { NotTried, Done, Failed };

    bool extractRecord();
    void adoptTempo();
    void adoptDecodedLength();

    MusicInfo* m_song;
    Sentio::song_data m_record;
    Extraction m_extraction = Extraction::NotTried;
};
