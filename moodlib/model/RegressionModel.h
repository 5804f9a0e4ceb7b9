#pragma once

#include "song_data.h"

#include <string>
#include <vector>

namespace Sentio {

// Epsilon-SVR with an RBF kernel through LIBSVM, on min-max normalized
// features: the rows are built from the records' values normalized with the
// table of their kind ("norm.dat" or "norm_tracking.dat"), so values of very
// different scales (tempo in BPM, frequencies in Hz) weigh alike in the kernel.
// The records themselves are never changed.
class RegressionModel
{
public:
    // Trains on every vector of `songs`, each with its record's first
    // annotation as target, and saves the model. -1 with a debug line (or
    // LIBSVM's message) when the records cannot be trained on or the model
    // cannot be saved.
    static int train(const std::string& modelFile, const std::vector<song_data>& songs);
    // Appends one prediction per vector, records and vectors in order.
    // -1, with `predictions` unchanged, when the model or the table cannot be
    // had or a vector is shorter than the first record's `nFeatures`.
    static int predict(const std::string& modelFile, const std::vector<song_data>& songs,
                       std::vector<double>& predictions);
};

} // namespace Sentio
