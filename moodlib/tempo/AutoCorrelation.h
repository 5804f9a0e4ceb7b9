#pragma once

#include <cstddef>
#include <vector>

typedef struct fftwf_plan_s* fftwf_plan;

namespace Sentio {

// Generalised autocorrelation of a fixed-length frame: the inverse FFT of the
// magnitude spectrum raised to `magcompress` (2 would be the plain
// autocorrelation). A smaller exponent flattens the spectrum, which sharpens
// the peaks at the beat period. The frame is zero-padded to twice its length,
// so the lags do not wrap around.
class AutoCorrelation
{
public:
    AutoCorrelation(std::size_t frameSize, double magcompress);
    ~AutoCorrelation();
    AutoCorrelation(const AutoCorrelation&) = delete;
    AutoCorrelation& operator=(const AutoCorrelation&) = delete;

    // Computes the lags 0..frameSize-1 of `frame` (frameSize values).
    // The result stays valid until the next call.
    const std::vector<float>& compute(const float* frame);

    std::size_t frameSize() const { return m_frameSize; }

private:
    std::size_t m_frameSize;
    std::size_t m_fftSize;
    float m_exponent; // applied to the squared magnitude
    float* m_time = nullptr;
    float* m_spectrum = nullptr; // interleaved complex
    fftwf_plan m_forward = nullptr;
    fftwf_plan m_inverse = nullptr;
    std::vector<float> m_lags;
};

} // namespace Sentio
