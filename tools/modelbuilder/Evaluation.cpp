/*
 * Trains and judges a regression model that predicts one value per record. train and predict wrap
 * the MoodExtractor calls and pass the model between them through a file. crossValidate runs the
 * pair once per fold and gathers predictions for examples the model was not trained on. score and
 * rank turn predictions into figures and touch no files.
 */
#include "Evaluation.h"

#include "MoodExtractor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>

using Sentio::MoodExtractor;
using Sentio::song_data;

Scores Evaluation::score(const std::vector<double>& p, const std::vector<double>& t)
{
    Scores s;
    // Extra elements of the longer vector are ignored. With nothing to compare, all figures stay
    // 0.
    s.n = static_cast<int>(std::min(p.size(), t.size()));
    if (s.n == 0)
        return s;
    const double n = s.n;
    const double mp = std::accumulate(p.begin(), p.begin() + s.n, 0.0) / n;
    const double mt = std::accumulate(t.begin(), t.begin() + s.n, 0.0) / n;
    double spp = 0, stt = 0, spt = 0, residual = 0;
    int right = 0;
    for (int i = 0; i < s.n; ++i) {
        spp += (p[i] - mp) * (p[i] - mp);
        stt += (t[i] - mt) * (t[i] - mt);
        spt += (p[i] - mp) * (t[i] - mt);
        residual += (p[i] - t[i]) * (p[i] - t[i]);
        // Zero counts as positive on both sides.
        right += (p[i] >= 0) == (t[i] >= 0);
    }
    // If either side is constant, the correlation would divide by zero, so it is reported as 0.
    s.r = spp > 0 && stt > 0 ? spt / std::sqrt(spp * stt) : 0.0;
    // Turns negative when the predictions miss by more than the plain mean of the truth would.
    s.r2 = stt > 0 ? 1.0 - residual / stt : 0.0;
    s.signShare = right / n;
    s.min = *std::min_element(p.begin(), p.begin() + s.n);
    s.max = *std::max_element(p.begin(), p.begin() + s.n);
    s.sd = std::sqrt(spp / n);
    return s;
}

Ranking Evaluation::rank(const std::vector<RankingSet>& sets)
{
    Ranking r;
    for (const RankingSet& s : sets) {
        // Ties count as wrong. Low 0.1, medium 0.5 and high 0.3 get two of three pairs right, so
        // the set fails.
        const int right = (s.low < s.medium) + (s.medium < s.high) + (s.low < s.high);
        r.pairs += 3;
        r.pairsRight += right;
        r.sets += 1;
        r.setsRight += right == 3;
    }
    return r;
}

bool Evaluation::train(const std::vector<Example>& examples, const std::string& modelFile)
{
    std::vector<song_data> records;
    std::vector<double> targets;
    for (const Example& e : examples) {
        records.push_back(e.record);
        targets.push_back(e.target);
    }
    // Runs on copies of the records; training is skipped if normalising fails.
    return MoodExtractor::NormalizeFeatures(records, true) == 1 &&
           MoodExtractor::TrainRegressionModel(modelFile, records, targets) == 1;
}

std::vector<double> Evaluation::predict(const std::vector<song_data>& records,
                                        const std::string& modelFile)
{
    std::vector<double> out;
    // An empty result tells the caller that prediction failed.
    if (MoodExtractor::PredictSongValue(modelFile, records, out) != 1)
        out.clear();
    return out;
}

std::vector<double> Evaluation::crossValidate(const std::vector<Example>& examples, int folds,
                                              const std::string& modelFile)
{
    std::vector<std::string> groups;
    std::set<std::string> seen;
    for (const Example& e : examples)
        if (seen.insert(e.group).second)
            groups.push_back(e.group);
    std::mt19937 shuffle(20261231);
    std::shuffle(groups.begin(), groups.end(), shuffle);
    std::map<std::string, int> foldOf;
    // Dealing in turn keeps fold sizes within one group of each other: 7 groups in 3 folds give 3,
    // 2 and 2. `folds` must be at least 1.
    for (std::size_t i = 0; i < groups.size(); ++i)
        foldOf[groups[i]] = static_cast<int>(i % static_cast<std::size_t>(folds));

    std::vector<double> predictions(examples.size(), 0.0);
    for (int f = 0; f < folds; ++f) {
        std::vector<Example> train;
        std::vector<song_data> test;
        std::vector<std::size_t> testIndex;
        for (std::size_t i = 0; i < examples.size(); ++i) {
            if (foldOf[examples[i].group] == f) {
                test.push_back(examples[i].record);
                testIndex.push_back(i);
            } else {
                train.push_back(examples[i]);
            }
        }
        // Each training uses the same modelFile, so predict must follow before the next fold. A
        // skipped fold keeps its predictions at 0.0.
        if (test.empty() || !Evaluation::train(train, modelFile))
            continue;
        const std::vector<double> p = predict(test, modelFile);
        for (std::size_t j = 0; j < p.size() && j < testIndex.size(); ++j)
            predictions[testIndex[j]] = p[j];
    }
    return predictions;
}
