/*
 * Swaps mood models, norm.dat and song values as one change that can be resumed after an
 * interruption. keep() and undo() first copy what the swap needs into side directories, then write
 * the journal, which is the point of no return. finish() then moves the files into place, hands
 * the values to the caller's writer and removes the journal last. recover() reads the journal to
 * finish such a swap, or clears away leftovers when there is none, so it has to run before new
 * staging begins.
 */
#include "RetrainStore.h"

#include "MERhandler.h"
#include "QsLog.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace {

// Relative to the working directory. The constants below are built from this one, and
// initialisation within a file runs from top to bottom, so it has to stay first.
const QString kMerData = QStringLiteral("./resources/mer_data/");
const QString kStaging = kMerData + QStringLiteral("retrain/");
const QString kPrevious = kMerData + QStringLiteral("previous/");
// The next undo set is built here, beside the old one, so previous/ stays usable until the journal
// is written.
const QString kPreviousNew = kMerData + QStringLiteral("previous.new/");
const QString kUndo = kMerData + QStringLiteral("undo/");
const QString kJournal = kMerData + QStringLiteral("swap.journal");
const QString kNorm = kMerData + QStringLiteral("norm.dat");
const QString kArousalName = QStringLiteral("arousal_model.svm");
const QString kValenceName = QStringLiteral("valence_model.svm");
const QString kNormName = QStringLiteral("norm.dat");
const QString kNormBefore = QStringLiteral("norm.dat.before");
const QString kValuesName = QStringLiteral("values.tsv");
const QString kAfterName = QStringLiteral("after.tsv");

QString liveArousal()
{
    return QLatin1String(MERhandler::kArousalModel);
}

QString liveValence()
{
    return QLatin1String(MERhandler::kValenceModel);
}

// A whole copy on disk under the new name, or none (the old file stays).
bool copyDurable(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = source.readAll();
    QSaveFile target(to);
    return target.open(QIODevice::WriteOnly) && target.write(data) == data.size() &&
           target.commit();
}

// rename(2) replaces the target in one step; a source already gone was
// moved by an earlier, interrupted run of the same swap.
bool moveOver(const QString& from, const QString& to)
{
    // A missing source also counts as success for a file that is optional, such as norm.dat.
    if (!QFile::exists(from))
        return true;
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void removeDir(const QString& path)
{
    QDir dir(path);
    if (dir.exists())
        dir.removeRecursively();
}

bool freshDir(const QString& path)
{
    // Leftovers must go first: norm.dat is copied only when there is one, so a stale copy in a
    // reused directory would pass for part of the new set.
    removeDir(path);
    return QDir().mkpath(path);
}

// Stores the values a swap brings, when they are still to be stored.
bool storeValues(const QString& path, const RetrainStore::ValueWriter& store,
                 QList<SongValues>* stored)
{
    if (!QFile::exists(path))
        return true;
    QList<SongValues> values;
    // If the run ends after the store but before the directory is removed, the next finish hands
    // over the same values again, so the writer must accept them twice.
    if (!SongValuesFile::read(path, &values) || !store(values)) {
        LOG_ERROR() << "[RetrainStore] the song values of " << path << " could not be stored";
        return false;
    }
    if (stored)
        *stored = values;
    return true;
}

bool sameCurrent(const SongValues& a, const SongValues& b)
{
    // Compared exactly, so the smallest move by the user counts as a change. Predictions are not
    // looked at.
    return a.arousal == b.arousal && a.valence == b.valence;
}

// The retraining set a song's current values when they were not placed by
// hand; only those go back. Without the values it set (a copy of an older
// build), a song it placed holds its predictions still.
QList<SongValues> valuesToRestore(const QList<SongValues>& before, const QList<SongValues>& after,
                                  bool haveAfter, const QList<SongValues>& now)
{
    QHash<int, SongValues> nowById;
    for (const SongValues& v : now)
        nowById.insert(v.id, v);
    QHash<int, SongValues> afterById;
    for (const SongValues& v : after)
        afterById.insert(v.id, v);
    QList<SongValues> values;
    for (const SongValues& old : before) {
        const auto current = nowById.constFind(old.id);
        // The song has left the library since; restoring it would bring back values for nothing.
        if (current == nowById.constEnd())
            continue;
        SongValues set = *current;
        if (haveAfter) {
            const auto found = afterById.constFind(old.id);
            if (found == afterById.constEnd())
                continue;
            set = *found;
        } else {
            set.arousal = current->predictedArousal;
            set.valence = current->predictedValence;
        }
        // Predictions go back with the old models in either case; the current values depend on the
        // user. With arousal 0.2 before and 0.5 after the retraining, a song still at 0.5 returns
        // to 0.2, while one since moved to 0.7 stays at 0.7.
        SongValues v = old;
        if (!sameCurrent(*current, set)) {
            v.arousal = current->arousal;
            v.valence = current->valence;
        }
        values << v;
    }
    return values;
}

// Rewrites a values file without the songs of `ids`; a missing file is fine.
bool dropSongs(const QString& path, const QSet<int>& ids)
{
    if (!QFile::exists(path))
        return true;
    QList<SongValues> values;
    if (!SongValuesFile::read(path, &values))
        return false;
    const int size = values.size();
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](const SongValues& v) { return ids.contains(v.id); }),
                 values.end());
    // The file is rewritten only when a song was dropped from it.
    return values.size() == size || SongValuesFile::write(path, values);
}

} // namespace

QString RetrainStore::stagingDir()
{
    return kStaging;
}

QString RetrainStore::previousDir()
{
    return kPrevious;
}

QString RetrainStore::stagedArousalModel()
{
    return kStaging + kArousalName;
}

QString RetrainStore::stagedValenceModel()
{
    return kStaging + kValenceName;
}

bool RetrainStore::beginStaging()
{
    // The staging directory may hold the models and values that the pending swap still needs, and
    // freshDir() would delete them.
    if (swapPending()) {
        LOG_ERROR() << "[RetrainStore::beginStaging] a swap is still to be finished";
        return false;
    }
    if (!freshDir(kStaging))
        return false;
    // This copy has to be taken before training starts, as discardStaging() puts it back over the
    // live norm.dat.
    return !QFile::exists(kNorm) || copyDurable(kNorm, kStaging + kNormBefore);
}

void RetrainStore::discardStaging()
{
    // The copy lives inside the staging directory, so it is moved out before that directory is
    // removed.
    if (!moveOver(kStaging + kNormBefore, kNorm))
        LOG_ERROR() << "[RetrainStore::discardStaging] " << kNorm << " could not be put back";
    removeDir(kStaging);
}

bool RetrainStore::keep(const QList<SongValues>& before, const QList<SongValues>& after,
                        const ValueWriter& store)
{
    const QString normBefore = kStaging + kNormBefore;
    // The chain stops at the first failure and writes the journal last, so a journal means that
    // every copy before it succeeded. The old norm.dat comes from staging, not from its live
    // place. The new values are written twice: in staging for finishKeep() to store, and in the
    // undo set for undo() to tell later moves by the user.
    const bool ready =
        freshDir(kPreviousNew) && copyDurable(liveArousal(), kPreviousNew + kArousalName) &&
        copyDurable(liveValence(), kPreviousNew + kValenceName) &&
        (!QFile::exists(normBefore) || copyDurable(normBefore, kPreviousNew + kNormName)) &&
        SongValuesFile::write(kPreviousNew + kValuesName, before) &&
        SongValuesFile::write(kPreviousNew + kAfterName, after) &&
        SongValuesFile::write(kStaging + kValuesName, after) &&
        writeJournal(QStringLiteral("keep"));
    if (!ready) {
        LOG_ERROR() << "[RetrainStore::keep] the copies of the current models could not be written";
        removeDir(kPreviousNew);
        return false;
    }
    // False from here leaves the journal in place, unlike a failure above; swapPending() tells the
    // two apart.
    return finish(QStringLiteral("keep"), store, nullptr);
}

bool RetrainStore::undo(const QList<SongValues>& now, const ValueWriter& store,
                        QList<SongValues>* restored)
{
    QList<SongValues> before;
    QList<SongValues> after;
    const bool haveAfter = QFile::exists(kPrevious + kAfterName);
    if (!canUndo() || !SongValuesFile::read(kPrevious + kValuesName, &before) ||
        (haveAfter && !SongValuesFile::read(kPrevious + kAfterName, &after))) {
        LOG_ERROR() << "[RetrainStore::undo] nothing whole to put back in " << kPrevious;
        return false;
    }
    const QList<SongValues> values = valuesToRestore(before, after, haveAfter, now);
    // The previous set is copied, not moved, so it stays whole if a copy fails. As in keep(), the
    // journal comes last.
    const bool ready =
        freshDir(kUndo) && copyDurable(kPrevious + kArousalName, kUndo + kArousalName) &&
        copyDurable(kPrevious + kValenceName, kUndo + kValenceName) &&
        (!QFile::exists(kPrevious + kNormName) ||
         copyDurable(kPrevious + kNormName, kUndo + kNormName)) &&
        SongValuesFile::write(kUndo + kValuesName, values) && writeJournal(QStringLiteral("undo"));
    if (!ready) {
        LOG_ERROR() << "[RetrainStore::undo] the previous models could not be copied";
        removeDir(kUndo);
        return false;
    }
    return finish(QStringLiteral("undo"), store, restored);
}

bool RetrainStore::canUndo()
{
    // norm.dat and after.tsv are not required, since undo() can work without them. A pending swap
    // blocks the undo, because previous/ may be half replaced.
    return !QFile::exists(kJournal) && QFile::exists(kPrevious + kArousalName) &&
           QFile::exists(kPrevious + kValenceName) && QFile::exists(kPrevious + kValuesName);
}

bool RetrainStore::swapPending()
{
    return QFile::exists(kJournal);
}

void RetrainStore::forgetPrevious()
{
    removeDir(kPrevious);
}

void RetrainStore::forgetSongs(const QList<int>& ids)
{
    if (ids.isEmpty())
        return;
    // Values are matched by id alone, so a removed song's entry would otherwise be applied to a
    // new song that received the same id.
    const QSet<int> gone(ids.begin(), ids.end());
    // A pending swap's values too: it may be finished after a new song came.
    for (const QString& dir : {kPrevious, kPreviousNew, kUndo, kStaging})
        for (const QString& name : {kValuesName, kAfterName})
            if (!dropSongs(dir + name, gone)) {
                LOG_ERROR() << "[RetrainStore::forgetSongs] " << dir + name
                            << " could not be rewritten; the undo is forgotten";
                // Without previous/, canUndo() turns false, and old values can no longer return
                // from there.
                forgetPrevious();
                removeDir(kPreviousNew);
                return;
            }
}

bool RetrainStore::recover(const ValueWriter& store, QList<SongValues>* restored)
{
    // The journal is checked before any cleaning, because the directories removed further down
    // hold what an unfinished swap needs.
    if (QFile::exists(kJournal)) {
        QFile journal(kJournal);
        const QString kind = journal.open(QIODevice::ReadOnly)
                                 ? QString::fromLatin1(journal.read(16)).trimmed()
                                 : QString();
        // A journal that cannot be opened gives an empty kind and ends here too. The file stays,
        // so beginStaging() and canUndo() keep refusing.
        if (kind != QLatin1String("keep") && kind != QLatin1String("undo")) {
            LOG_ERROR() << "[RetrainStore::recover] " << kJournal
                        << " is not a journal; the models are left as they are";
            return false;
        }
        LOG_WARN() << "[RetrainStore::recover] finishing the " << kind << " the last run began";
        return finish(kind, store, restored);
    }
    if (QDir(kStaging).exists()) {
        LOG_WARN()
            << "[RetrainStore::recover] a retraining ended midway; the models stay as they were";
        // Without a journal the live models were not touched yet, but norm.dat may have been, so
        // the copy is put back.
        discardStaging();
    }
    removeDir(kPreviousNew);
    removeDir(kUndo);
    return true;
}

bool RetrainStore::finish(const QString& kind, const ValueWriter& store, QList<SongValues>* stored)
{
    if (!(kind == QLatin1String("keep") ? finishKeep(store, stored) : finishUndo(store, stored)))
        return false;
    // Removed last: if the run ends earlier, recover() repeats the steps, and those already done
    // pass as successes.
    QFile::remove(kJournal);
    return true;
}

bool RetrainStore::finishKeep(const ValueWriter& store, QList<SongValues>* stored)
{
    // On a repeated run the rename may be done already. Without this check, previous/ would be
    // deleted with nothing to take its place, and the undo would be lost.
    if (QDir(kPreviousNew).exists()) {
        removeDir(kPrevious);
        if (!QDir().rename(kPreviousNew, kPrevious))
            return false;
    }
    // Suppose the run ended after the arousal model was moved: the repeat finds its source gone
    // and goes on, moves the valence model and stores the values.
    if (!moveOver(stagedArousalModel(), liveArousal()) ||
        !moveOver(stagedValenceModel(), liveValence()) ||
        !storeValues(kStaging + kValuesName, store, stored))
        return false;
    // The values are read from staging, so it goes only once they are stored.
    removeDir(kStaging);
    return true;
}

bool RetrainStore::finishUndo(const ValueWriter& store, QList<SongValues>* stored)
{
    if (!moveOver(kUndo + kArousalName, liveArousal()) ||
        !moveOver(kUndo + kValenceName, liveValence()) || !moveOver(kUndo + kNormName, kNorm) ||
        !storeValues(kUndo + kValuesName, store, stored))
        return false;
    // The set is used up, so an undo cannot be repeated. It goes before undo/, and a run ending
    // between the two can still finish from there.
    removeDir(kPrevious);
    removeDir(kUndo);
    return true;
}

bool RetrainStore::writeJournal(const QString& kind)
{
    // QSaveFile puts the file in place only on commit, so recover() does not meet a half-written
    // kind.
    QSaveFile journal(kJournal);
    return journal.open(QIODevice::WriteOnly) && journal.write(kind.toLatin1()) == kind.size() &&
           journal.commit();
}
