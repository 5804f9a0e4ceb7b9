#pragma once

#include <string>
#include <vector>

namespace Sentio {

// One analysed song (windowed == 0: one vector of whole-song statistics) or
// its windows (windowed == 1: one vector per segment). A plain value type.
struct song_data
{
    std::string song;   // base name: the path after its last backslash
    int windowed = 0;   // 0 whole-song record, 1 windowed record
    long samples = 0;   // samples in the file
    double rate = 0.0;  // sample rate, Hz
    double slice = 0.0; // whole-song: windows in the file; windowed: samples per segment
    int nFeatures = 0;  // length of every vector, tempo included
    std::vector<double> annotations;          // training targets, empty after extraction
    std::vector<std::vector<double>> vectors; // each of length nFeatures
};

} // namespace Sentio
