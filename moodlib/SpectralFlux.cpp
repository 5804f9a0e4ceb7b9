/*
 * Turns a stream of mono samples, given in blocks of any size, into one spectral flux value per
 * full hop. Samples collect behind the previous hop, and each full hop triggers a windowed FFT
 * whose magnitudes are compared with those of the hop before.
 */
#include "SpectralFlux.h"

#include "FftwPlanLock.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Sentio {

namespace {
constexpr std::size_t bins = SpectralFlux::windowSize / 2 + 1;
}

SpectralFlux::SpectralFlux()
    : m_input(windowSize, 0.0f), m_window(windowSize), m_previous(bins, 0.0f)
{
    const double pi = std::acos(-1.0);
    // A Hamming window: 0.08 at both ends, close to 1 in the middle.
    for (std::size_t i = 0; i < windowSize; ++i)
        m_window[i] = float(0.54 - 0.46 * std::cos(2.0 * pi * double(i) / double(windowSize - 1)));

    // FFTW's planner is not thread-safe, so making and destroying plans happens under this lock;
    // executing a plan needs none.
    FftwPlanLock lock;
    m_frame = fftwf_alloc_real(windowSize);
    m_spectrum = reinterpret_cast<float*>(fftwf_alloc_complex(bins));
    m_plan = fftwf_plan_dft_r2c_1d(int(windowSize), m_frame,
                                   reinterpret_cast<fftwf_complex*>(m_spectrum), FFTW_ESTIMATE);
}

SpectralFlux::~SpectralFlux()
{
    FftwPlanLock lock;
    fftwf_destroy_plan(m_plan);
    fftwf_free(m_spectrum);
    fftwf_free(m_frame);
}

void SpectralFlux::process(const float* mono, std::size_t count, std::vector<float>& flux)
{
    float* const fresh = m_input.data() + hopSize;
    while (count > 0) {
        const std::size_t n = std::min(count, hopSize - m_fill);
        // A single NaN would spread through the FFT into every bin.
        for (std::size_t i = 0; i < n; ++i)
            fresh[m_fill + i] = std::isfinite(mono[i]) ? mono[i] : 0.0f;
        m_fill += n;
        mono += n;
        count -= n;
        // An incomplete hop waits in the buffer for the next call.
        if (m_fill == hopSize) {
            flux.push_back(nextFlux());
            std::memcpy(m_input.data(), fresh, hopSize * sizeof(float));
            m_fill = 0;
        }
    }
}

float SpectralFlux::nextFlux()
{
    for (std::size_t i = 0; i < windowSize; ++i)
        m_frame[i] = m_input[i] * m_window[i];
    fftwf_execute(m_plan);

    float rise = 0.0f;
    for (std::size_t k = 1; k < bins; ++k) {
        const float re = m_spectrum[2 * k];
        const float im = m_spectrum[2 * k + 1];
        const float magnitude = std::sqrt(re * re + im * im);
        // Only rises count: a bin going from 2 to 5 adds 3, and one falling back to 2 adds
        // nothing.
        rise += std::max(magnitude - m_previous[k], 0.0f);
        m_previous[k] = magnitude;
    }
    return rise;
}

} // namespace Sentio
