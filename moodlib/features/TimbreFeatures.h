#pragma once

#include "features/BandShape.h"
#include "features/MelFilterBank.h"
#include "features/RealFft.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Sentio {

// The timbre vector of one analysis window, from one FFT of the Hann-windowed
// samples. Its layout and units are documented in MoodExtractor.h.
class TimbreFeatures
{
public:
    static constexpr int kSize = 4 + MelFilterBank::kCoefficients + 2 * BandShape::kBands;

    TimbreFeatures(std::size_t windowSize, double sampleRate);
    ~TimbreFeatures();
    TimbreFeatures(const TimbreFeatures&) = delete;
    TimbreFeatures& operator=(const TimbreFeatures&) = delete;

    static std::vector<std::string> names();

    // Writes kSize values for `windowSize` samples. Windows are expected in
    // order: the flux compares with the window before.
    void compute(const float* window, double* out);
    // Forgets the previous window, at the start of a new file.
    void reset();

private:
    double zeroCrossingRate(const float* window) const;
    void spectralShape(double* out);
    double flux();

    std::size_t m_size;
    std::size_t m_bins;
    double m_rate;
    double m_binHz;
    std::vector<float> m_hann;
    RealFft m_fft;
    std::vector<float> m_power;
    std::vector<float> m_magnitude;
    std::vector<float> m_previous;
    double m_previousNorm = 0.0;
    MelFilterBank m_mel;
    BandShape m_bands;
};

} // namespace Sentio
