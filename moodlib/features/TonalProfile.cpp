/*
 * Folds spectra into twelve pitch classes and derives mode and key clarity from them. process()
 * gathers samples into frames of its own length, whatever the caller's counts, and a full frame
 * adds its magnitudes to m_chroma. take() compares the sum with major and minor profiles in twelve
 * keys and clears it, so its result covers what came in since the previous take().
 */
#include "features/TonalProfile.h"

#include <algorithm>
#include <cmath>

namespace Sentio {

namespace {

constexpr double kLowestHz = 110.0;
constexpr double kHighestHz = 3520.0;
// Krumhansl and Kessler's probe-tone ratings, from the tonic upwards.
constexpr double kMajor[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                               2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr double kMinor[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                               2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

// Root, third and fifth: what tells major from minor is the third.
constexpr double kMajorTriad[12] = {1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0};
constexpr double kMinorTriad[12] = {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};

// Pearson correlation with the profile moved up to `key`: for key 9, profile entry 4 meets pitch
// class 13 % 12 = 1. The means do not depend on the rotation. A chroma without variation gives 0,
// as the division would be undefined.
double correlation(const std::array<double, 12>& chroma, const double* profile, int key)
{
    double mc = 0, mp = 0;
    for (int i = 0; i < 12; ++i) {
        mc += chroma[i] / 12;
        mp += profile[i] / 12;
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < 12; ++i) {
        const double x = chroma[(i + key) % 12] - mc, y = profile[i] - mp;
        sxy += x * y;
        sxx += x * x;
        syy += y * y;
    }
    return sxx > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

} // namespace

TonalProfile::TonalProfile(double sampleRate)
    : m_pitchClass(kFrame / 2 + 1, -1), m_hann(kFrame), m_fft(kFrame)
{
    const double binHz = sampleRate / kFrame;
    for (std::size_t k = 1; k < m_pitchClass.size(); ++k) {
        const double hz = k * binHz;
        // Bins outside the range keep -1 and are skipped in frame(). Adding 1200, a multiple of
        // 12, keeps the operand of % positive for low notes: 110 Hz gives -24 + 9 + 1200 = 1185,
        // which is class 9, the same as 440 Hz.
        if (hz >= kLowestHz && hz <= kHighestHz) // pitch class 0 is C
            m_pitchClass[k] =
                static_cast<int>(std::lround(12.0 * std::log2(hz / 440.0)) + 9 + 1200) % 12;
    }
    const double pi = std::acos(-1.0);
    for (std::size_t i = 0; i < kFrame; ++i)
        m_hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi * i / kFrame));
}

TonalProfile::~TonalProfile() = default;

void TonalProfile::process(const float* samples, std::size_t count)
{
    while (count > 0) {
        const std::size_t take = std::min(count, kFrame - m_fill);
        // The Hann weight follows the position in the frame, so a frame may be filled over several
        // calls.
        for (std::size_t i = 0; i < take; ++i)
            m_fft.input()[m_fill + i] = samples[i] * m_hann[m_fill + i];
        m_fill += take;
        samples += take;
        count -= take;
        if (m_fill == kFrame) {
            frame();
            m_fill = 0;
        }
    }
}

void TonalProfile::frame()
{
    m_fft.execute();
    for (std::size_t k = 0; k < m_pitchClass.size(); ++k)
        if (m_pitchClass[k] >= 0)
            m_chroma[static_cast<std::size_t>(m_pitchClass[k])] += std::sqrt(m_fft.power(k));
}

std::array<double, 2> TonalProfile::take()
{
    // A short stretch (a last window, a short file) still counts, zero-padded.
    if (m_fill > 0) {
        // The tail still holds samples of the frame before and must be cleared.
        std::fill(m_fft.input() + m_fill, m_fft.input() + kFrame, 0.0f);
        frame();
        m_fill = 0;
    }
    // -1 is the lowest possible correlation, so the first root replaces it.
    double majorTriad = -1.0, minorTriad = -1.0, key = -1.0;
    for (int root = 0; root < 12; ++root) {
        majorTriad = std::max(majorTriad, correlation(m_chroma, kMajorTriad, root));
        minorTriad = std::max(minorTriad, correlation(m_chroma, kMinorTriad, root));
        key = std::max(
            {key, correlation(m_chroma, kMajor, root), correlation(m_chroma, kMinor, root)});
    }
    const bool silent = *std::max_element(m_chroma.begin(), m_chroma.end()) <= 0.0;
    // Cleared before both returns, after the last use of its values.
    m_chroma.fill(0.0);
    if (silent)
        return {0.0, 0.0};
    // Above 0 leans to major. Equal C, E and G alone match the major triad with 1 and the closest
    // minor triad, sharing two notes, with about 0.56, so the mode is about 0.44.
    return {majorTriad - minorTriad, key};
}

} // namespace Sentio
