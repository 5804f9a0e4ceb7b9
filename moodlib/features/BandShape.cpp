#include "features/BandShape.h"

#include <algorithm>
#include <cmath>

namespace Sentio {

namespace {

constexpr double kLowestHz = 250.0;
constexpr double kOverlap = 0.05;
// Keeps the log of an exact zero finite.
constexpr double kPowerFloor = 1e-20;

} // namespace

BandShape::BandShape(std::size_t bins, double binHz)
{
    const std::size_t last = bins - 1;
    for (int b = 0; b < kBands; ++b) {
        const double lo = kLowestHz * std::pow(2.0, b / 4.0) * (1.0 - kOverlap);
        const double hi = kLowestHz * std::pow(2.0, (b + 1) / 4.0) * (1.0 + kOverlap);
        std::size_t first = static_cast<std::size_t>(std::ceil(lo / binHz));
        std::size_t end = static_cast<std::size_t>(std::floor(hi / binHz));
        // A band of one bin has flatness and crest 1 whatever it holds: widen a
        // band narrower than two bins to the bins that cover its edges.
        if (end <= first) {
            first = static_cast<std::size_t>(std::floor(lo / binHz));
            end = static_cast<std::size_t>(std::ceil(hi / binHz));
        }
        m_bands.emplace_back(std::min(first, last), std::min(end, last));
    }
}

void BandShape::compute(const float* power, double* flatness, double* crest) const
{
    for (int b = 0; b < kBands; ++b) {
        const auto [first, last] = m_bands[static_cast<std::size_t>(b)];
        // The geometric mean through a running product whose exponent is taken
        // out now and then: one log per band instead of one per bin.
        double sum = 0.0, product = 1.0, peak = 0.0;
        long exponent = 0;
        for (std::size_t k = first; k <= last; ++k) {
            const double p = power[k];
            sum += p;
            peak = std::max(peak, p);
            product *= p + kPowerFloor;
            if (((k - first) & 7) == 7) { // 8 factors of at least 1e-20 stay normal
                int e = 0;
                product = std::frexp(product, &e);
                exponent += e;
            }
        }
        const double n = static_cast<double>(last - first + 1);
        const double logMean =
            (std::log(product) + static_cast<double>(exponent) * std::log(2.0)) / n;
        const double mean = sum / n;
        flatness[b] = std::exp(logMean) / (mean + kPowerFloor);
        crest[b] = mean > 0.0 ? peak / mean : 1.0;
    }
}

} // namespace Sentio
