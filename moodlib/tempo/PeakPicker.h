#pragma once

#include <cstddef>
#include <vector>

namespace Sentio {

// Finds the strongest peaks of a histogram inside a range of bins.
// A peak is a positive bin no lower than any bin within `neighbors` on either
// side (the first bin of a plateau); of two peaks closer than `spacing` times
// the histogram length only the stronger is kept. Positions are refined by a
// parabola through the peak and its two neighbours.
class PeakPicker
{
public:
    struct Peak
    {
        double position; // in bins, fractional
        double value;
    };

    PeakPicker(std::size_t first, std::size_t last, std::size_t neighbors, double spacing);

    // Up to `count` peaks with bins in first..last, strongest first.
    std::vector<Peak> pick(const std::vector<float>& histogram, std::size_t count) const;

private:
    bool isPeak(const std::vector<float>& h, std::size_t t) const;
    static Peak refine(const std::vector<float>& h, std::size_t t);

    std::size_t m_first;
    std::size_t m_last;
    std::size_t m_neighbors;
    double m_spacing;
};

} // namespace Sentio
