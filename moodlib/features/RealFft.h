#pragma once

#include <cstddef>

struct fftwf_plan_s;

namespace Sentio {

// A forward FFT of n real samples through FFTW, planned once under the
// planner lock; fill input(), execute(), read the n/2 + 1 bins.
class RealFft
{
public:
    explicit RealFft(std::size_t n);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    float* input() { return m_input; }
    void execute();
    std::size_t bins() const { return m_bins; }
    // |X_k|^2 of the last execute().
    float power(std::size_t k) const
    {
        const float re = m_spectrum[2 * k], im = m_spectrum[2 * k + 1];
        return re * re + im * im;
    }

private:
    std::size_t m_bins;
    float* m_input;
    float* m_spectrum; // interleaved complex
    fftwf_plan_s* m_plan;
};

} // namespace Sentio
