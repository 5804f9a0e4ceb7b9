#pragma once

#include <cstddef>
#include <vector>

namespace Sentio {

// Mel-frequency cepstral coefficients from a power spectrum. The 40 triangular
// filters lie at fixed frequencies (13 linear from 133 Hz, 27 logarithmic up
// to 6.9 kHz), so the coefficients do not depend on the sample rate.
class MelFilterBank
{
public:
    static constexpr int kCoefficients = 13;

    // `bins` power values from 0 Hz to the Nyquist frequency, `binHz` apart.
    MelFilterBank(std::size_t bins, double binHz);

    // Writes kCoefficients values: the DCT of the log10 filter energies.
    void compute(const float* power, double* out) const;

private:
    struct Filter
    {
        std::size_t firstBin = 0;
        std::vector<float> weights;
    };

    std::vector<Filter> m_filters;
    std::vector<double> m_dct; // kCoefficients x filters
};

} // namespace Sentio
