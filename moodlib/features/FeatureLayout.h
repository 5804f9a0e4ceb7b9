#pragma once

#include <string>
#include <vector>

namespace Sentio {

// Names of the values of a record's vectors, "Tempo" last (see MoodExtractor.h).
class FeatureLayout
{
public:
    static std::vector<std::string> names(bool wholeSong);
    static int size(bool wholeSong);
    // The names without "Tempo": what the ARFF by-product holds per row.
    static std::vector<std::string> namesWithoutTempo(bool wholeSong);
};

} // namespace Sentio
