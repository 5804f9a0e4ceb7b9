#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Sentio {

// Spectral flatness and crest per quarter-octave band from 250 Hz to 16 kHz
// (24 bands, each widened by 5 % on both sides so neighbours overlap; a band
// narrower than two FFT bins takes the bins that cover it, so no band is a
// single bin, whose flatness and crest would always be 1).
class BandShape
{
public:
    static constexpr int kBands = 24;

    BandShape(std::size_t bins, double binHz);

    // Writes kBands flatness values (geometric over arithmetic mean of the
    // power, 0 for a pure tone, near 1 for a flat spectrum; 1 for silence),
    // then kBands crest values (peak over mean power, 1 for a flat band).
    void compute(const float* power, double* flatness, double* crest) const;

private:
    std::vector<std::pair<std::size_t, std::size_t>> m_bands; // [first, last] bin
};

} // namespace Sentio
