#pragma once

#include "song_data.h"

#include <string>
#include <vector>

// A training example: a record, its target and the group it must share a fold with.
struct Example
{
    Sentio::song_data record;
    double target = 0.0;
    std::string group;
};

struct Scores
{
    int n = 0;
    double r = 0.0;         // Pearson correlation
    double r2 = 0.0;        // 1 - residual / total sum of squares
    double signShare = 0.0; // share of predictions on the right side of 0
    double min = 0.0, max = 0.0, sd = 0.0; // spread of the predictions
};

// One of the isovat ranking sets: three clips composed low, medium and high.
struct RankingSet
{
    std::string name;
    double low = 0.0, medium = 0.0, high = 0.0; // predictions
};

struct Ranking
{
    int pairs = 0, pairsRight = 0, sets = 0, setsRight = 0;
    double pairShare() const { return pairs ? double(pairsRight) / pairs : 0.0; }
    double setShare() const { return sets ? double(setsRight) / sets : 0.0; }
};

class Evaluation
{
public:
    static Scores score(const std::vector<double>& predicted, const std::vector<double>& truth);
    static Ranking rank(const std::vector<RankingSet>& sets);

    // Trains `modelFile` on the examples with the library (table from the
    // examples themselves); false when the library fails.
    static bool train(const std::vector<Example>& examples, const std::string& modelFile);
    static std::vector<double> predict(const std::vector<Sentio::song_data>& records,
                                       const std::string& modelFile);
    // Out-of-fold predictions of grouped k-fold cross-validation: the groups
    // are dealt to the folds in a fixed shuffled order, so no group is split.
    static std::vector<double> crossValidate(const std::vector<Example>& examples, int folds,
                                             const std::string& modelFile);
};
