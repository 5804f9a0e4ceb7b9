/*
 * Measures by cross-validation how far models land from the user's own placings. run() goes
 * through the folds; runFold() trains without the held songs, predicts them and writes the results
 * into m_predictions at their positions in m_placed. When the folds are through, meanError()
 * compares that list with the songs' current values.
 */
#include "RetrainCheck.h"

#include "MoodExtractor.h"
#include "QsLog.h"
#include "TrainingSet.h"

#include <QFile>
#include <QLineF>

#include <algorithm>

using Sentio::MoodExtractor;
using Sentio::song_data;

int RetrainCheck::foldCount(int placedSongs)
{
    return std::min(kFolds, std::max(placedSongs, 0));
}

std::vector<int> RetrainCheck::fold(int placedSongs, int fold, int folds)
{
    std::vector<int> positions;
    // For 12 songs, fold 1 of 5 holds positions 1, 6 and 11. The check on folds matters because a
    // step of 0 would never end the loop.
    for (int i = fold; folds > 0 && i < placedSongs; i += folds)
        positions.push_back(i);
    return positions;
}

double RetrainCheck::meanError(const QList<QPointF>& predicted, const QList<QPointF>& placed)
{
    const int n = std::min(predicted.size(), placed.size());
    if (n == 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += QLineF(predicted[i], placed[i]).length();
    return sum / n;
}

// The set is held by reference and must outlive this object; the positions are copied.
RetrainCheck::RetrainCheck(const TrainingSet& set, const std::vector<int>& placed,
                           const QString& scratchDir)
    : m_set(set), m_placed(placed), m_scratch(scratchDir)
{
}

bool RetrainCheck::run(double* error)
{
    const int n = int(m_placed.size());
    const int folds = foldCount(n);
    m_predictions.clear();
    // Filled up front because folds write to scattered positions rather than appending.
    for (int i = 0; i < n; ++i)
        m_predictions << QPointF();
    for (int f = 0; f < folds; ++f)
        if (!runFold(f, folds))
            return false;
    QList<QPointF> placed;
    for (int position : m_placed) {
        const MusicInfo* song = m_set.songs()[position];
        placed << QPointF(song->valence(), song->arousal());
    }
    *error = meanError(m_predictions, placed);
    // With no placed songs there are no folds: the error is set to 0 but the result is false, so
    // that 0 must not be read as a perfect score. When a fold fails, *error is left untouched.
    return folds > 0;
}

bool RetrainCheck::runFold(int fold, int folds)
{
    const std::vector<int> held = RetrainCheck::fold(int(m_placed.size()), fold, folds);
    std::vector<int> without;
    std::vector<song_data> queries;
    for (int i : held) {
        // Two steps of indexing: i is a position in m_placed, and m_placed[i] is the position in
        // the training set's records.
        without.push_back(m_placed[i]);
        queries.push_back(m_set.records()[m_placed[i]]);
    }
    // A file per fold: the library keeps models it read while a file stays the same.
    const QString arousalModel = m_scratch + QStringLiteral("/fold%1_arousal.svm").arg(fold);
    const QString valenceModel = m_scratch + QStringLiteral("/fold%1_valence.svm").arg(fold);
    std::vector<double> arousal;
    std::vector<double> valence;
    const auto predict = [&queries](const QString& file, std::vector<double>& into) {
        // The size is checked as well because the results are matched to the held songs by index
        // below.
        return MoodExtractor::PredictSongValue(QFile::encodeName(file).toStdString(), queries,
                                               into) == 1 &&
               into.size() == queries.size();
    };
    if (!m_set.train(arousalModel, valenceModel, without) || !predict(arousalModel, arousal) ||
        !predict(valenceModel, valence)) {
        LOG_ERROR() << "[RetrainCheck::runFold] fold " << fold << " of " << folds << " failed";
        return false;
    }
    for (std::size_t k = 0; k < held.size(); ++k)
        m_predictions[held[k]] = QPointF(valence[k], arousal[k]);
    QFile::remove(arousalModel);
    QFile::remove(valenceModel);
    return true;
}
