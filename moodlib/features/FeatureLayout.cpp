/*
 * Lists the column names in the order in which the analysis writes the values: timbre (whole-song:
 * the means, then the deviations), the two tonal values, then the tempo.
 */
#include "features/FeatureLayout.h"

#include "features/TimbreFeatures.h"

namespace Sentio {

std::vector<std::string> FeatureLayout::namesWithoutTempo(bool wholeSong)
{
    std::vector<std::string> names = TimbreFeatures::names();
    if (wholeSong) {
        const std::vector<std::string> window = names;
        names.clear();
        for (const std::string& n : window)
            names.push_back("Mean_" + n);
        for (const std::string& n : window)
            names.push_back("Std_" + n);
    }
    names.push_back("Mode");
    names.push_back("KeyClarity");
    return names;
}

std::vector<std::string> FeatureLayout::names(bool wholeSong)
{
    std::vector<std::string> names = namesWithoutTempo(wholeSong);
    names.push_back("Tempo");
    return names;
}

int FeatureLayout::size(bool wholeSong)
{
    // The 3 are Mode, KeyClarity and Tempo: 2 * 65 + 3 = 133 whole-song, 65 + 3 = 68 windowed.
    return (wholeSong ? 2 : 1) * TimbreFeatures::kSize + 3;
}

} // namespace Sentio
