/*
 * Collects the feature records that mood models learn from and fits an arousal and a valence model
 * to them. gather() takes each song's cached record or extracts one, and train() pairs the records
 * with the songs' values. Both rest on one rule: position i in m_records and in m_songs is the
 * same song. train() does not look at m_usable, so the caller asks isUsable() first.
 */
#include "TrainingSet.h"

#include "MERhandler.h"
#include "MoodExtractor.h"
#include "QsLog.h"

#include <QFile>

#include <algorithm>

using Sentio::MoodExtractor;
using Sentio::song_data;

namespace {

// Gives an empty record when extraction yields none, which gather() recognises by its empty
// vectors.
song_data extracted(const MusicInfo* song)
{
    std::vector<song_data> records;
    MoodExtractor::ExtractFeatures({QFile::encodeName(song->fileName()).toStdString()}, records,
                                   true, 1);
    return records.empty() ? song_data() : records.front();
}

} // namespace

TrainingSet TrainingSet::gather(const MusicInfoList& songs)
{
    TrainingSet set;
    bool extractedAny = false;
    for (MusicInfo* song : songs) {
        song_data record = MERhandler::loadFeatureCache(song->id());
        if (record.vectors.empty()) {
            record = extracted(song);
            extractedAny = true;
        }
        if (record.vectors.empty()) {
            LOG_ERROR() << "[TrainingSet::gather] no features for " << song->fileName()
                        << ", left out of the model";
            continue;
        }
        set.m_records.push_back(record);
        set.m_songs << song;
    }
    // The plain retraining builds a new table whenever it had to extract.
    if (extractedAny && !set.m_records.empty() &&
        MoodExtractor::NormalizeFeatures(set.m_records, true) != 1) {
        LOG_ERROR() << "[TrainingSet::gather NormalizeFeatures] error during normalization process";
        // The records stay in the set; only this flag tells of the failure.
        set.m_usable = false;
    }
    return set;
}

bool TrainingSet::train(const QString& arousalModel, const QString& valenceModel,
                        const std::vector<int>& without) const
{
    std::vector<song_data> records;
    std::vector<double> arousal;
    std::vector<double> valence;
    // With three records and `without` = {1}, records 0 and 2 are used, with the values of songs 0
    // and 2.
    for (int i = 0; i < int(m_records.size()); ++i) {
        if (std::find(without.begin(), without.end(), i) != without.end())
            continue;
        records.push_back(m_records[i]);
        // Read from the song now, not at gathering, so the songs must still exist and later
        // changes to their values count.
        arousal.push_back(m_songs[i]->arousal());
        valence.push_back(m_songs[i]->valence());
    }
    const auto fit = [&records](const QString& file, const std::vector<double>& values) {
        return MoodExtractor::TrainRegressionModel(QFile::encodeName(file).toStdString(), records,
                                                   values) == 1;
    };
    // Stops at the first failure: without records nothing is fitted, and a failed valence fit
    // comes after the arousal model was trained.
    return !records.empty() && fit(arousalModel, arousal) && fit(valenceModel, valence);
}
