/*
 * Computes the timbre values of one window. Zero crossings come from the raw samples, the rest
 * from the power spectrum of the Hann-weighted ones. compute() fills m_power first; the later
 * steps read it and write to fixed places in `out`. The magnitudes and norm of the window before
 * stay in members for the flux, so windows must come in order and reset() must separate files.
 */
#include "features/TimbreFeatures.h"

#include <cmath>

namespace Sentio {

namespace {

constexpr double kRolloffShare = 0.9;

} // namespace

TimbreFeatures::TimbreFeatures(std::size_t windowSize, double sampleRate)
    : m_size(windowSize), m_bins(windowSize / 2 + 1), m_rate(sampleRate),
      m_binHz(sampleRate / static_cast<double>(windowSize)), m_hann(windowSize), m_fft(windowSize),
      m_power(m_bins), m_magnitude(m_bins), m_previous(m_bins, 0.0f), m_mel(m_bins, m_binHz),
      m_bands(m_bins, m_binHz)
{
    const double pi = std::acos(-1.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < windowSize; ++i) {
        m_hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi * i / windowSize));
        sum += m_hann[i];
    }
    // Scaled so a sine of amplitude A peaks at A^2 / 4 whatever the window length.
    for (float& w : m_hann)
        w = static_cast<float>(w / sum);
}

TimbreFeatures::~TimbreFeatures() = default;

// The order must match the offsets in compute(): 4 + 13 + 24 + 24 = 65 names.
std::vector<std::string> TimbreFeatures::names()
{
    std::vector<std::string> n = {"ZeroCrossings", "Centroid", "Rolloff", "Flux"};
    for (int i = 0; i < MelFilterBank::kCoefficients; ++i)
        n.push_back("MFCC" + std::to_string(i));
    for (int i = 0; i < BandShape::kBands; ++i)
        n.push_back("SFM" + std::to_string(i));
    for (int i = 0; i < BandShape::kBands; ++i)
        n.push_back("SCF" + std::to_string(i));
    return n;
}

void TimbreFeatures::reset()
{
    std::fill(m_previous.begin(), m_previous.end(), 0.0f);
    // With a norm of 0 the previous spectrum counts as silence, so the first window that is not
    // silent gets a flux of 1.
    m_previousNorm = 0.0;
}

void TimbreFeatures::compute(const float* window, double* out)
{
    out[0] = zeroCrossingRate(window);
    float* input = m_fft.input();
    for (std::size_t i = 0; i < m_size; ++i)
        input[i] = window[i] * m_hann[i];
    m_fft.execute();
    for (std::size_t k = 0; k < m_bins; ++k)
        m_power[k] = m_fft.power(k);
    spectralShape(out + 1);
    out[3] = flux();
    m_mel.compute(m_power.data(), out + 4);
    double* bands = out + 4 + MelFilterBank::kCoefficients;
    m_bands.compute(m_power.data(), bands, bands + BandShape::kBands);
}

double TimbreFeatures::zeroCrossingRate(const float* window) const
{
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < m_size; ++i)
        crossings += (window[i - 1] < 0.0f) != (window[i] < 0.0f);
    // Crossings per second, whatever the window length: 20 in 2048 samples at 44100 Hz give about
    // 430.7. A sample of exactly zero counts as positive.
    return static_cast<double>(crossings) * m_rate / static_cast<double>(m_size);
}

// Centroid and roll-off, written to out[0] and out[1].
void TimbreFeatures::spectralShape(double* out)
{
    double total = 0.0, weighted = 0.0;
    for (std::size_t k = 0; k < m_bins; ++k) {
        total += m_power[k];
        weighted += static_cast<double>(m_power[k]) * k;
    }
    // The mean bin, weighted by power, converted to Hz; silence gives 0 instead of a division by
    // zero.
    out[0] = total > 0.0 ? weighted / total * m_binHz : 0.0;
    out[1] = 0.0;
    if (total <= 0.0)
        return;
    double running = 0.0;
    for (std::size_t k = 0; k < m_bins; ++k) {
        running += m_power[k];
        // The first bin at which the running sum reaches 90 % of the total: powers 5, 3, 2 add up
        // to 5, 8, 10, so bin 2 is taken.
        if (running >= kRolloffShare * total) {
            out[1] = static_cast<double>(k) * m_binHz;
            break;
        }
    }
}

// Distance between the two magnitude spectra after scaling both to length 1, so a mere change of
// loudness gives 0. It lies between 0 and the square root of 2, as magnitudes are not negative. A
// silent window counts as a zero vector.
double TimbreFeatures::flux()
{
    double norm = 0.0;
    for (std::size_t k = 0; k < m_bins; ++k) {
        m_magnitude[k] = std::sqrt(m_power[k]);
        norm += m_power[k];
    }
    norm = std::sqrt(norm);
    const double a = norm > 0.0 ? 1.0 / norm : 0.0;
    const double b = m_previousNorm > 0.0 ? 1.0 / m_previousNorm : 0.0;
    double distance = 0.0;
    for (std::size_t k = 0; k < m_bins; ++k) {
        const double d = a * m_magnitude[k] - b * m_previous[k];
        distance += d * d;
    }
    // Only after the distance is summed: the current magnitudes become the previous ones without a
    // copy, and the old buffer is overwritten by the next call.
    m_magnitude.swap(m_previous);
    m_previousNorm = norm;
    return std::sqrt(distance);
}

} // namespace Sentio
