#pragma once

#include "features/RealFft.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Sentio {

// How major or minor a stretch of music sounds, and how clearly it has a key.
// Sums a chroma profile (the spectral magnitude per pitch class, 110 Hz to
// 3.5 kHz) over 8192-sample frames, then compares it with major and minor
// triads and with Krumhansl and Kessler's key profiles, in all twelve keys,
// so a song's values do not depend on its key.
class TonalProfile
{
public:
    static constexpr std::size_t kFrame = 8192;

    explicit TonalProfile(double sampleRate);
    ~TonalProfile();
    TonalProfile(const TonalProfile&) = delete;
    TonalProfile& operator=(const TonalProfile&) = delete;

    void process(const float* samples, std::size_t count);
    // Mode: best major-triad correlation minus best minor-triad one (-2..2,
    // positive for major); KeyClarity: the best key-profile correlation
    // (-1..1, near 0 for noise). Both 0 for silence. Starts a new profile.
    std::array<double, 2> take();

private:
    void frame();

    std::vector<int> m_pitchClass; // per bin, -1 outside the range
    std::vector<float> m_hann;
    RealFft m_fft;
    std::size_t m_fill = 0;
    std::array<double, 12> m_chroma{};
};

} // namespace Sentio
