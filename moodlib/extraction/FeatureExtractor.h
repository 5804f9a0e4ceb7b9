#pragma once

#include "song_data.h"

#include <string>
#include <vector>

namespace Sentio {

struct FileFeatures;

// One ExtractFeatures call: a record per distinct readable file, the feature
// names, and the by-products "affectune.mf" and "featmatrix.arff" in
// "./resources/mer_data/".
class FeatureExtractor
{
public:
    FeatureExtractor(bool wholeSong, int windowsPerSegment, int windowSize);
    void run(const std::vector<std::string>& files, std::vector<song_data>& songs);

private:
    song_data makeRecord(const std::string& path, const FileFeatures& features) const;

    bool m_wholeSong;
    int m_windowsPerSegment;
    int m_windowSize;
};

} // namespace Sentio
