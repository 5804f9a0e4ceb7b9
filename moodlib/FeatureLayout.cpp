/*
 * Defines the order of the feature names: timbre first, for a whole song all means and then all
 * deviations, with the tempo last.
 */
#include "FeatureLayout.h"

#include "TimbreFeatures.h"

namespace Sentio {

std::vector<std::string> FeatureLayout::timbreNames(bool wholeSong)
{
    const std::vector<std::string> window = TimbreFeatures::names();
    if (!wholeSong)
        return window;
    std::vector<std::string> names;
    for (const std::string& n : window)
        names.push_back("Mean_" + n);
    for (const std::string& n : window)
        names.push_back("Std_" + n);
    return names;
}

std::vector<std::string> FeatureLayout::names(bool wholeSong)
{
    std::vector<std::string> names = timbreNames(wholeSong);
    names.push_back("Tempo");
    return names;
}

int FeatureLayout::size(bool wholeSong)
{
    // Must equal names(wholeSong).size(), which relies on TimbreFeatures::names() giving kSize
    // entries.
    return (wholeSong ? 2 : 1) * TimbreFeatures::kSize + 1;
}

} // namespace Sentio
