/*
 * Turns a frame into its compressed autocorrelation by a forward FFT, a power applied to each bin
 * and an inverse FFT. Both plans are bound to the two buffers allocated in the constructor, so
 * every call overwrites the same memory and an instance serves one thread at a time.
 */
#include "tempo/AutoCorrelation.h"

#include "features/FftwPlanLock.h"

#include <fftw3.h>

#include <cmath>
#include <cstring>

namespace Sentio {

AutoCorrelation::AutoCorrelation(std::size_t frameSize, double magcompress)
    : m_frameSize(frameSize), m_fftSize(2 * frameSize), m_exponent(float(magcompress / 2.0)),
      m_lags(frameSize, 0.0f)
{
    const std::size_t bins = m_fftSize / 2 + 1;
    // FFTW's planner is not thread-safe, but fftwf_execute is, so compute takes no lock.
    FftwPlanLock lock;
    m_time = fftwf_alloc_real(m_fftSize);
    m_spectrum = reinterpret_cast<float*>(fftwf_alloc_complex(bins));
    auto* complex = reinterpret_cast<fftwf_complex*>(m_spectrum);
    m_forward = fftwf_plan_dft_r2c_1d(int(m_fftSize), m_time, complex, FFTW_ESTIMATE);
    m_inverse = fftwf_plan_dft_c2r_1d(int(m_fftSize), complex, m_time, FFTW_ESTIMATE);
}

AutoCorrelation::~AutoCorrelation()
{
    FftwPlanLock lock;
    fftwf_destroy_plan(m_inverse);
    fftwf_destroy_plan(m_forward);
    fftwf_free(m_spectrum);
    fftwf_free(m_time);
}

const std::vector<float>& AutoCorrelation::compute(const float* frame)
{
    std::memcpy(m_time, frame, m_frameSize * sizeof(float));
    std::memset(m_time + m_frameSize, 0, (m_fftSize - m_frameSize) * sizeof(float));
    fftwf_execute(m_forward);

    const std::size_t bins = m_fftSize / 2 + 1;
    for (std::size_t k = 0; k < bins; ++k) {
        const float re = m_spectrum[2 * k];
        const float im = m_spectrum[2 * k + 1];
        // Halving the exponent saves a square root: for 3 + 4i and magcompress 0.5, 25^0.25 equals
        // 5^0.5.
        m_spectrum[2 * k] = std::pow(re * re + im * im, m_exponent);
        m_spectrum[2 * k + 1] = 0.0f;
    }
    fftwf_execute(m_inverse);

    // FFTW leaves its transforms unnormalised, so the round trip has gained a factor of m_fftSize.
    const float scale = 1.0f / float(m_fftSize);
    for (std::size_t lag = 0; lag < m_frameSize; ++lag)
        m_lags[lag] = m_time[lag] * scale;
    return m_lags;
}

} // namespace Sentio
