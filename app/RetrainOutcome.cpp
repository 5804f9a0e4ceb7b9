/*
 * Turns the result of a guarded retraining into one sentence for the user. message() picks the
 * text by verdict and fills in the errors through figure().
 */
#include "RetrainOutcome.h"

namespace {

QString figure(double error)
{
    // Three decimals can hide a small gap: 0.2101 and 0.2104 both print as 0.210, so a discarded
    // retraining may show two equal figures.
    return QString::number(error, 'f', 3);
}

} // namespace

QString RetrainOutcome::message() const
{
    switch (verdict) {
    case Kept:
        // The two-argument arg() fills %1 and %2, and the next one takes the remaining %3.
        return QStringLiteral("Retrain kept: error %1 \u2192 %2 over %3 songs you placed.")
            .arg(figure(currentError), figure(newError))
            .arg(placedSongs);
    case Discarded:
        return QStringLiteral(
                   "Retrain discarded: the new models' error %1 is above the current %2; "
                   "the current models stay.")
            .arg(figure(newError), figure(currentError));
    case NoPlacedSongs:
        return QStringLiteral(
            "Retrain not done: no song has been placed by hand yet, so the new models "
            "cannot be checked; the current models stay.");
    case Pending:
        return QStringLiteral(
            "Retrain not done: the last change of models could not be finished; it will be at "
            "the next start. Nothing else changed.");
    case KeptUnstored:
        return QStringLiteral(
                   "Retrain kept: error %1 \u2192 %2 over %3 songs you placed. The songs' new "
                   "values could not be stored yet; that is finished at the next start.")
            .arg(figure(currentError), figure(newError))
            .arg(placedSongs);
    case Failed:
        break;
    }
    return QStringLiteral(
        "Retrain failed: the models could not be trained; every song keeps its values.");
}
