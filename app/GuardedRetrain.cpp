/*
 * Trains replacement mood models in a staging area and swaps them in only after comparing them
 * with the current ones on the songs the user moved. run() drives the sequence: finish a pending
 * swap, predict with the current models, let check() train and judge, then discard the staging or
 * keep it. Values travel as SongValues matched to the records by id, while predictions travel as
 * points. The records take the new predictions only after RetrainStore::keep() has succeeded, so a
 * rejected retraining leaves them as they were.
 */
#include "GuardedRetrain.h"

#include "MERhandler.h"
#include "QsLog.h"
#include "RetrainCheck.h"
#include "TrainingSet.h"

#include <QFile>
#include <QHash>

#include <cmath>
#include <limits>

namespace {

// Must equal what runCompletePredict() returns on failure, since predict() compares against it.
const double kFailed = std::numeric_limits<double>::infinity();

// Where a pair of model files puts the song: valence x, arousal y.
bool predict(const MusicInfo* song, const QString& arousalModel, const QString& valenceModel,
             QPointF* at)
{
    MusicInfo copy(*song);
    // One handler for both models: the features loaded or extracted for arousal are reused for
    // valence.
    MERhandler handler(&copy);
    const double arousal = handler.runCompletePredict(arousalModel);
    const double valence = handler.runCompletePredict(valenceModel);
    if (arousal == kFailed || valence == kFailed)
        return false;
    *at = QPointF(valence, arousal);
    return true;
}

QPointF placedAt(const MusicInfo* song)
{
    return QPointF(song->valence(), song->arousal());
}

} // namespace

// One axis is enough. A predicted 0.4123 rounded to 0.412 differs by 0.0003 and does not count;
// 0.42 differs by 0.0077 and does.
bool GuardedRetrain::isPlaced(const MusicInfo* song)
{
    return std::abs(song->arousal() - song->predictedArousal()) > kPlacedSlack ||
           std::abs(song->valence() - song->predictedValence()) > kPlacedSlack;
}

GuardedRetrain::GuardedRetrain(RetrainStore::ValueWriter store) : m_store(std::move(store)) {}

QList<GuardedRetrain::Placed> GuardedRetrain::placedSongs(const MusicInfoList& trainable)
{
    QList<Placed> placed;
    for (MusicInfo* song : trainable) {
        // The cheap test comes first, because a prediction may have to extract features from the
        // audio.
        QPointF current;
        if (isPlaced(song) && predict(song, QLatin1String(MERhandler::kArousalModel),
                                      QLatin1String(MERhandler::kValenceModel), &current))
            placed << Placed{song, current};
    }
    return placed;
}

// Each prediction locks the library mutex again; that works under the caller's lock because the
// mutex is recursive.
RetrainOutcome GuardedRetrain::run(const MusicInfoList& trainable, const MusicInfoList& library)
{
    RetrainOutcome outcome;
    // A keep or undo whose values could not be stored is finished first: a
    // new staging would wipe what it still needs.
    if (RetrainStore::swapPending()) {
        QList<SongValues> stored;
        if (!RetrainStore::recover(m_store, &stored)) {
            outcome.verdict = RetrainOutcome::Pending;
            return outcome;
        }
        // The records must show the finished swap before placedSongs() compares them with their
        // predictions.
        apply(stored, library);
        outcome.finishedEarlier = true;
    }
    // Predicted first: the training may rewrite the table the current models need.
    const QList<Placed> placed = placedSongs(trainable);
    if (placed.isEmpty()) {
        outcome.verdict = RetrainOutcome::NoPlacedSongs;
        return outcome;
    }
    if (!RetrainStore::beginStaging())
        return failed(outcome.finishedEarlier);
    // check() returns a fresh outcome, which would lose the flag.
    const bool finishedEarlier = outcome.finishedEarlier;
    outcome = check(trainable, placed);
    outcome.finishedEarlier = finishedEarlier;
    if (outcome.verdict != RetrainOutcome::Kept) {
        RetrainStore::discardStaging();
        return outcome;
    }
    // Both lists are built while the records still hold the old values: apply() overwrites them,
    // and isPlaced() needs the old predictions to recognise a moved song.
    const QList<SongValues> before = valuesOf(library);
    const QList<SongValues> after = valuesWithStagedModels(library);
    if (!RetrainStore::keep(before, after, m_store)) {
        // A swap already journalled is finished at the next start, or by
        // the next retraining.
        if (RetrainStore::swapPending()) {
            // The records keep their old values here, as apply() is not reached.
            outcome.verdict = RetrainOutcome::KeptUnstored;
            return outcome;
        }
        RetrainStore::discardStaging();
        return failed(finishedEarlier);
    }
    apply(after, library);
    return outcome;
}

RetrainOutcome GuardedRetrain::check(const MusicInfoList& trainable, const QList<Placed>& placed)
{
    const TrainingSet set = TrainingSet::gather(trainable);
    std::vector<int> positions;
    QList<QPointF> current;
    QList<QPointF> user;
    for (const Placed& p : placed) {
        // A song the training set does not hold is skipped in all three lists, so equal indexes
        // keep meaning the same song.
        const int position = set.songs().indexOf(p.song);
        if (position < 0)
            continue;
        positions.push_back(position);
        current << p.current;
        user << placedAt(p.song);
    }
    RetrainOutcome outcome;
    outcome.placedSongs = int(positions.size());
    outcome.folds = RetrainCheck::foldCount(outcome.placedSongs);
    if (positions.empty()) {
        outcome.verdict = RetrainOutcome::NoPlacedSongs;
        return outcome;
    }
    // The conditions run in order and stop at the first failure, so cross-validation starts only
    // once the staged models are trained. It also fills in newError.
    RetrainCheck cv(set, positions, RetrainStore::stagingDir());
    // Each fold must keep a song to learn from.
    if (set.songs().size() < 2 || !set.isUsable() ||
        !set.train(RetrainStore::stagedArousalModel(), RetrainStore::stagedValenceModel()) ||
        !cv.run(&outcome.newError))
        return failed();
    outcome.currentError = RetrainCheck::meanError(current, user);
    // A tie keeps the new models: 0.20 against 0.20 is Kept, 0.21 against 0.20 is Discarded. An
    // error that is not a number compares false and is Discarded too.
    outcome.verdict =
        outcome.newError <= outcome.currentError ? RetrainOutcome::Kept : RetrainOutcome::Discarded;
    LOG_INFO() << "[GuardedRetrain::check] " << outcome.placedSongs << " songs placed by hand, "
               << outcome.folds << " folds: error of the current models " << outcome.currentError
               << ", of the new ones " << outcome.newError;
    return outcome;
}

// Songs with a negative id are not in the database yet and are left out.
QList<SongValues> GuardedRetrain::valuesOf(const MusicInfoList& library)
{
    QList<SongValues> values;
    for (const MusicInfo* song : library)
        if (song->id() >= 0)
            values << SongValues{song->id(), song->predictedArousal(), song->arousal(),
                                 song->predictedValence(), song->valence()};
    return values;
}

// The new models' places; a song placed by hand stays where the user put it,
// and a song they cannot predict keeps its values.
QList<SongValues> GuardedRetrain::valuesWithStagedModels(const MusicInfoList& library)
{
    QList<SongValues> values = valuesOf(library);
    QHash<int, const MusicInfo*> byId;
    for (const MusicInfo* song : library)
        byId.insert(song->id(), song);
    for (SongValues& v : values) {
        // Never null: every id in values came from this same library.
        const MusicInfo* song = byId.value(v.id);
        QPointF at;
        if (!predict(song, RetrainStore::stagedArousalModel(), RetrainStore::stagedValenceModel(),
                     &at))
            continue;
        // Moving a song on one axis protects both values. With arousal predicted 0.2, set to 0.5
        // and now predicted 0.3, the prediction becomes 0.3 and the arousal stays 0.5.
        const bool placed = isPlaced(song);
        v.predictedArousal = at.y();
        v.predictedValence = at.x();
        if (!placed) {
            v.arousal = at.y();
            v.valence = at.x();
        }
    }
    return values;
}

// Walks the library rather than the values, so a value whose song is gone is passed over and a
// song without a value stays unchanged.
void GuardedRetrain::apply(const QList<SongValues>& values, const MusicInfoList& library)
{
    QHash<int, SongValues> byId;
    for (const SongValues& v : values)
        byId.insert(v.id, v);
    for (MusicInfo* song : library) {
        const auto found = byId.constFind(song->id());
        if (found == byId.constEnd())
            continue;
        song->setPredictedArousal(found->predictedArousal);
        song->setArousal(found->arousal);
        song->setPredictedValence(found->predictedValence);
        song->setValence(found->valence);
    }
}

// Starts from a new outcome, so counts and errors gathered before the failure are dropped.
RetrainOutcome GuardedRetrain::failed(bool finishedEarlier)
{
    RetrainOutcome outcome;
    outcome.verdict = RetrainOutcome::Failed;
    outcome.finishedEarlier = finishedEarlier;
    return outcome;
}
