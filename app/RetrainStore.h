#pragma once

#include "SongValuesFile.h"

#include <QList>
#include <QString>

#include <functional>

// The files of a guarded retraining below "./resources/mer_data/":
//   retrain/   the new models while they are checked, and the normalization
//              table as it was before (the training may rewrite it in place);
//   previous/  the models, table and song values a kept retraining replaced,
//              which "Undo retrain" puts back, and the values it set;
//   undo/      copies of previous/ on their way back into place;
//   swap.journal  written once everything a swap needs is on disk: its one
//              word ("keep" or "undo") says which swap to finish. A swap is
//              renames and one database transaction, each safe to repeat, so
//              a program ended midway finishes it at the next start, and one
//              ended before the journal leaves everything as it was.
class RetrainStore
{
public:
    // Stores song values in the database, in one transaction; false if not stored.
    using ValueWriter = std::function<bool(const QList<SongValues>&)>;

    static QString stagingDir();
    static QString previousDir();
    // The staged models, where the training writes them.
    static QString stagedArousalModel();
    static QString stagedValenceModel();

    // A fresh staging folder holding a copy of the live table. False when
    // it cannot be made, or while a swap is pending: its files are there.
    static bool beginStaging();
    // Drops the staged models and puts the table back as it was.
    static void discardStaging();
    // Replaces the live models with the staged ones and the songs' values
    // with `after`, keeping the live models, the table from before,
    // `before` and `after` in previous/.
    static bool keep(const QList<SongValues>& before, const QList<SongValues>& after,
                     const ValueWriter& store);
    // Puts previous/ back in place; `restored` receives the song values
    // stored. Of the songs in `now`, every one gets its predicted values
    // back, and its current ones where they are still those the retraining
    // set; a song placed since keeps where the user put it.
    static bool undo(const QList<SongValues>& now, const ValueWriter& store,
                     QList<SongValues>* restored);
    static bool canUndo();
    // A swap was journalled and not finished (the next start or retraining does).
    static bool swapPending();
    // Forgets previous/: the library it belongs to is gone.
    static void forgetPrevious();
    // Forgets the kept values of songs leaving the library: a new song may
    // get one of their ids. Forgets previous/ whole if they cannot be.
    static void forgetSongs(const QList<int>& ids);
    // Finishes a swap the last run journalled, or undoes the staging of a
    // run that ended before its journal. `restored` receives the values a
    // finished swap stored. False while a swap stays pending.
    static bool recover(const ValueWriter& store, QList<SongValues>* restored = nullptr);

private:
    static bool finish(const QString& kind, const ValueWriter& store, QList<SongValues>* stored);
    static bool finishKeep(const ValueWriter& store, QList<SongValues>* stored);
    static bool finishUndo(const ValueWriter& store, QList<SongValues>* stored);
    static bool writeJournal(const QString& kind);
};
