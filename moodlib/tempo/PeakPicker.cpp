/*
 * Collects the local maxima in a bin range, sorts them by height and keeps them greedily, so a
 * weaker peak gives way to a stronger one nearby. Only the kept peaks are refined to fractional
 * positions.
 */
#include "tempo/PeakPicker.h"

#include <algorithm>
#include <cmath>

namespace Sentio {

PeakPicker::PeakPicker(std::size_t first, std::size_t last, std::size_t neighbors, double spacing)
    : m_first(first), m_last(last), m_neighbors(neighbors), m_spacing(spacing)
{
}

std::vector<PeakPicker::Peak> PeakPicker::pick(const std::vector<float>& histogram,
                                               std::size_t count) const
{
    std::vector<std::size_t> found;
    // On an empty histogram this subtraction wraps, and the emptiness test in the loop condition
    // prevents any access.
    const std::size_t last = std::min(m_last, histogram.size() - 1);
    for (std::size_t t = m_first; !histogram.empty() && t <= last; ++t) {
        if (isPeak(histogram, t))
            found.push_back(t);
    }
    // Stable, so of equally high peaks the lower bin comes first and wins a spacing conflict.
    std::stable_sort(found.begin(), found.end(), [&histogram](std::size_t a, std::size_t b) {
        return histogram[a] > histogram[b];
    });

    const double minDistance = m_spacing * double(histogram.size());
    std::vector<Peak> kept;
    for (std::size_t t : found) {
        if (kept.size() == count)
            break;
        const bool crowded = std::any_of(kept.begin(), kept.end(), [&](const Peak& p) {
            return std::fabs(p.position - double(t)) < minDistance;
        });
        if (!crowded)
            kept.push_back(refine(histogram, t));
    }
    return kept;
}

// Strict to the left but not to the right: in 1, 3, 3, 2 bin 1 passes and bin 2 fails.
bool PeakPicker::isPeak(const std::vector<float>& h, std::size_t t) const
{
    // Most bins fail the cheap test against their direct neighbours.
    if (!(h[t] > 0.0f) || (t > 0 && !(h[t] > h[t - 1])) || (t + 1 < h.size() && h[t + 1] > h[t]))
        return false;
    // Clamped by comparison, since an unsigned t - m_neighbors would wrap near bin 0.
    const std::size_t from = t > m_neighbors ? t - m_neighbors : 0;
    const std::size_t to = std::min(h.size() - 1, t + m_neighbors);
    for (std::size_t j = from; j <= to; ++j) {
        if (h[j] > h[t])
            return false;
    }
    return true;
}

PeakPicker::Peak PeakPicker::refine(const std::vector<float>& h, std::size_t t)
{
    if (t == 0 || t + 1 >= h.size())
        return {double(t), double(h[t])};
    const double left = h[t - 1];
    const double mid = h[t];
    const double right = h[t + 1];
    const double curvature = left - 2.0 * mid + right;
    if (!(curvature < 0.0))
        return {double(t), mid};
    // For 1, 3, 2 the curvature is -3, the offset 1/6 and the height about 3.04. A bin passed by
    // isPeak moves by at most half a bin.
    const double offset = 0.5 * (left - right) / curvature;
    return {double(t) + offset, mid - 0.25 * (left - right) * offset};
}

} // namespace Sentio
