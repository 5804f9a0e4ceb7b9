#pragma once

#include <QList>
#include <QPointF>
#include <QString>

#include <vector>

class TrainingSet;

// How well models trained on a training set place the songs the user placed
// by hand, when they have not seen them: k-fold cross-validation over those
// songs. Fold f holds every k-th of them (positions f, f + k, ...); its
// models learn from the whole set but that fold's songs, and the error of a
// song is the distance in the AV plane between where they put it and where
// the user did. Five folds, or one per song below five songs.
class RetrainCheck
{
public:
    static constexpr int kFolds = 5;

    static int foldCount(int placedSongs);
    // Positions into `placed` of the songs of fold `fold` out of `folds`.
    static std::vector<int> fold(int placedSongs, int fold, int folds);
    // Mean distance between predictions and the user's places, one each.
    static double meanError(const QList<QPointF>& predicted, const QList<QPointF>& placed);

    // `placed`: positions into set.records() of the songs placed by hand.
    // Fold models are written into `scratchDir`.
    RetrainCheck(const TrainingSet& set, const std::vector<int>& placed, const QString& scratchDir);

    // The cross-validated error; false when a fold could not be trained or
    // predicted.
    bool run(double* error);
    // Each placed song's held-out prediction (valence x, arousal y), in
    // `placed` order, after run().
    const QList<QPointF>& predictions() const { return m_predictions; }

private:
    bool runFold(int fold, int folds);

    const TrainingSet& m_set;
    std::vector<int> m_placed;
    QString m_scratch;
    QList<QPointF> m_predictions;
};
