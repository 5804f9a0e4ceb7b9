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
    const std::vector<Clip>& training;
    const std::vector<Clip>& isovat;
    const BuildOptions& options;

    void write(const std::string& fileName) const;
};
