#pragma once

#include "MusicInfo.h"
#include "RetrainOutcome.h"
#include "RetrainStore.h"

#include <QList>
#include <QPointF>

// A retraining that cannot make the placing worse: the new models are trained
// aside, checked by cross-validation over the songs the user placed by hand
// (RetrainCheck) against the models in use, and replace them only when their
// error is not above the current one. The replaced models, table and song
// values are kept for "Undo retrain" (RetrainStore).
class GuardedRetrain
{
public:
    // A song counts as placed by hand when its current values differ from the
    // predicted ones by more than this on either axis: the edit box rounds to
    // 0.001, and an unchanged OK must not count.
    static constexpr double kPlacedSlack = 0.001;
    static bool isPlaced(const MusicInfo* song);

    explicit GuardedRetrain(RetrainStore::ValueWriter store);

    // `trainable`: the songs to learn from; `library`: every song, re-placed
    // when the new models are kept. Run holding MERhandler::libraryMutex().
    RetrainOutcome run(const MusicInfoList& trainable, const MusicInfoList& library);

    // Sets the records' values from `values`, matched by id.
    static void apply(const QList<SongValues>& values, const MusicInfoList& library);
    static QList<SongValues> valuesOf(const MusicInfoList& library);

private:
    struct Placed
    {
        MusicInfo* song;
        QPointF current; // the models in use, valence x, arousal y
    };

    // The placed songs the models in use can predict, with those predictions.
    static QList<Placed> placedSongs(const MusicInfoList& trainable);
    RetrainOutcome check(const MusicInfoList& trainable, const QList<Placed>& placed);
    static QList<SongValues> valuesWithStagedModels(const MusicInfoList& library);
    static RetrainOutcome failed(bool finishedEarlier = false);

    RetrainStore::ValueWriter m_store;
};
