#pragma once

#include "MusicInfo.h"
#include "song_data.h"

#include <QString>

#include <vector>

// What a retraining learns from: one whole-song record per song that gives
// one (its feature cache, else a fresh extraction), with the song's current
// values as targets. Gathered as MERhandler::trainModel gathers them, so a
// model trained here is the one a plain retraining would write.
class TrainingSet
{
public:
    // Run holding MERhandler::libraryMutex(). Extracting any song rewrites
    // "norm.dat" from all the records, as the plain retraining does.
    static TrainingSet gather(const MusicInfoList& songs);

    // Trains on every record but those at `without` (positions into
    // records()), into the two model files. False when the library fails.
    bool train(const QString& arousalModel, const QString& valenceModel,
               const std::vector<int>& without = {}) const;

    const std::vector<Sentio::song_data>& records() const { return m_records; }
    // The song of each record, in the same order.
    const MusicInfoList& songs() const { return m_songs; }
    bool isEmpty() const { return m_records.empty(); }
    // False when the normalization table could not be built.
    bool isUsable() const { return m_usable; }

private:
    std::vector<Sentio::song_data> m_records;
    MusicInfoList m_songs;
    bool m_usable = true;
};
