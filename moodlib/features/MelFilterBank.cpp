/*
 * Turns a power spectrum into cepstral coefficients with tables built once. The constructor makes
 * the bin weights of the filters and a cosine table; compute() sums the weighted power per filter,
 * takes the logarithm and multiplies by the table. `power` must hold as many bins as the
 * constructor was told.
 */
#include "features/MelFilterBank.h"

#include <algorithm>
#include <cmath>

namespace Sentio {

namespace {

constexpr int kLinearFilters = 13;
constexpr int kLogFilters = 27;
constexpr double kLowestHz = 133.333333;
constexpr double kLinearSpacingHz = 66.666667;
constexpr double kLogSpacing = 1.0711703;
// Keeps the log of a silent band finite.
constexpr double kEnergyFloor = 1e-12;

// Filter f spans edges f to f + 2 and peaks at f + 1, so 40 filters need 42 edges. The linear ones
// end at 933.3 Hz and the first logarithmic one follows at about 999.8 Hz.
std::vector<double> filterEdges()
{
    std::vector<double> edges;
    for (int i = 0; i < kLinearFilters; ++i)
        edges.push_back(kLowestHz + i * kLinearSpacingHz);
    const double lastLinear = edges.back();
    for (int i = 1; i <= kLogFilters + 2; ++i)
        edges.push_back(lastLinear * std::pow(kLogSpacing, i));
    return edges; // filters + 2 edges
}

} // namespace

MelFilterBank::MelFilterBank(std::size_t bins, double binHz)
{
    const std::vector<double> edges = filterEdges();
    const int filters = kLinearFilters + kLogFilters;
    for (int f = 0; f < filters; ++f) {
        const double lo = edges[f], mid = edges[f + 1], hi = edges[f + 2];
        // Equal area, so wide high filters do not outweigh narrow low ones.
        const double height = 2.0 / (hi - lo);
        Filter filter;
        filter.firstBin = static_cast<std::size_t>(std::ceil(lo / binHz));
        // A filter wholly above the last bin gets no weights; its log energy is then log10(1e-12)
        // = -12.
        for (std::size_t k = filter.firstBin; k < bins && k * binHz < hi; ++k) {
            const double hz = k * binHz;
            // Rises to 1 at `mid`, then falls: in the first filter (133.3, 200, 266.7 Hz) a bin at
            // 166.7 Hz gets 0.5 before the height is applied.
            const double w = hz <= mid ? (hz - lo) / (mid - lo) : (hi - hz) / (hi - mid);
            filter.weights.push_back(static_cast<float>(std::max(0.0, w) * height));
        }
        m_filters.push_back(std::move(filter));
    }
    m_dct.resize(static_cast<std::size_t>(kCoefficients * filters));
    const double pi = std::acos(-1.0);
    for (int c = 0; c < kCoefficients; ++c) {
        // The smaller factor for row 0 gives the rows of the table equal length 1.
        const double scale = std::sqrt((c == 0 ? 1.0 : 2.0) / filters);
        for (int f = 0; f < filters; ++f)
            m_dct[static_cast<std::size_t>(c * filters + f)] =
                scale * std::cos(pi * c * (f + 0.5) / filters);
    }
}

void MelFilterBank::compute(const float* power, double* out) const
{
    const std::size_t filters = m_filters.size();
    double logEnergy[kLinearFilters + kLogFilters];
    for (std::size_t f = 0; f < filters; ++f) {
        const Filter& filter = m_filters[f];
        double energy = 0.0;
        for (std::size_t i = 0; i < filter.weights.size(); ++i)
            energy += static_cast<double>(filter.weights[i]) * power[filter.firstBin + i];
        logEnergy[f] = std::log10(energy + kEnergyFloor);
    }
    for (int c = 0; c < kCoefficients; ++c) {
        const double* row = &m_dct[static_cast<std::size_t>(c) * filters];
        double sum = 0.0;
        for (std::size_t f = 0; f < filters; ++f)
            sum += row[f] * logEnergy[f];
        out[c] = sum;
    }
}

} // namespace Sentio
