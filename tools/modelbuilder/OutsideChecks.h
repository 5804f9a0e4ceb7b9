#pragma once

#include "Evaluation.h"
#include "FeatureStore.h"
#include "Manifest.h"

#include <functional>
#include <string>
#include <vector>

// Share of pairs that moved the right way.
struct Moves
{
    int right = 0, all = 0;
    double share() const { return all ? double(right) / all : 0.0; }
};

// What a model does on music it was not trained on: the isovat-dev ranking,
// the spread of its predictions on real recordings, and the two invariance
// checks (an intenser copy of a real recording must raise arousal, the major
// render of a designed clip must have a higher valence than its minor one).
struct OutsideFigures
{
    Ranking isovat;
    Scores real; // spread only: the recordings carry no labels
    int realAbove = 0, realBelow = 0;
    Moves intenser, modes;
};

class OutsideChecks
{
public:
    // A model's value for one clip; NaN when the clip cannot be read.
    using Predictor = std::function<std::vector<double>(const std::vector<const Clip*>&)>;

    OutsideChecks(FeatureStore& store, std::vector<Clip> isovat, std::vector<Clip> real,
                  std::vector<Clip> modes);

    // The figures of an SVR model on the axis ('A' or 'V'), by its whole-song
    // records or by the mean of its window predictions.
    OutsideFigures measure(const std::string& modelFile, char axis, bool windowed);
    // The same figures for the RMS level in dB as the prediction.
    OutsideFigures levelBaseline(char axis) const;
    // isovat-dev ranking only, for resampled models.
    Ranking isovat(const std::string& modelFile, char axis);

    bool hasReal() const { return !m_real.empty(); }
    bool hasModes() const { return !m_modes.empty(); }
    const std::vector<Clip>& isovatClips() const { return m_isovat; }
    const std::vector<Clip>& realClips() const { return m_real; }
    const std::vector<Clip>& modesClips() const { return m_modes; }

private:
    OutsideFigures figures(const Predictor& predict, char axis) const;
    Ranking rank(const Predictor& predict, char axis) const;
    Predictor svr(const std::string& modelFile, bool windowed);

    FeatureStore& m_store;
    std::vector<Clip> m_isovat, m_real, m_modes;
};
