#pragma once

#include <QString>

// What a guarded retraining did, and the two errors it compared: the mean
// distance in the AV plane between the user's places of the songs placed by
// hand and the predictions of the current models, and of the new models
// trained without those songs (cross-validated).
struct RetrainOutcome
{
    enum Verdict
    {
        Kept,          // the new models replaced the current ones
        Discarded,     // their error was above the current models'
        NoPlacedSongs, // nothing placed by hand to check against
        Failed,        // no model could be trained; nothing changed
        Pending,       // a swap journalled earlier could not be finished; nothing changed
        KeptUnstored   // journalled, not finished: the next start or retraining finishes it
    };

    Verdict verdict = Failed;
    double currentError = 0.0;
    double newError = 0.0;
    int placedSongs = 0;
    int folds = 0;
    // A swap journalled earlier was finished first: the songs' values changed.
    bool finishedEarlier = false;

    // The status bar's note.
    QString message() const;
};
