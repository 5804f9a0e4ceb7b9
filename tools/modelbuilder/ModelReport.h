#pragma once

#include "ModelBuilder.h"

#include <string>
#include <vector>

// The markdown report of a model build: corpus, targets, every recipe's
// figures, the choice, and the tracking models.
struct ModelReport
{
    const std::vector<RecipeResult>& results;
    const RecipeResult& arousal;
    const RecipeResult& valence;
    const TrackingResult& tracking;
    const AxisResult& levelArousal; // the RMS-level baseline
    const AxisResult& levelValence;
    const std::vector<Clip>& training;
    const OutsideChecks& checks;
    const BuildOptions& options;

    void write(const std::string& fileName) const;
};
