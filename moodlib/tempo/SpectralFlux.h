#pragma once

#include <cstddef>
#include <vector>

typedef struct fftwf_plan_s* fftwf_plan;

namespace Sentio {

// Onset strength of a mono stream: for every hop of 128 samples, the
// half-wave rectified rise of the magnitude spectrum of a Hamming-windowed
// 256-sample frame, summed over all bins but DC with a gentle tilt towards
// the bass (bin k weighs k^-1/4). Rises only, so a note's decay never counts
// as an onset. Works on any block size; the first frame
// sees 128 zeros before the stream, as if it had started in silence.
class SpectralFlux
{
public:
    static constexpr std::size_t windowSize = 256;
    static constexpr std::size_t hopSize = 128;

    SpectralFlux();
    ~SpectralFlux();
    SpectralFlux(const SpectralFlux&) = delete;
    SpectralFlux& operator=(const SpectralFlux&) = delete;

    // Consumes `count` samples (non-finite ones count as 0) and appends the
    // flux values completed so far to `flux`. Values come in pairs: one FFT
    // transforms two real frames, so a frame waits for the next hop.
    void process(const float* mono, std::size_t count, std::vector<float>& flux);
    // Samples received whose flux value has not been appended yet, 0..255.
    std::size_t pending() const { return m_fill + (m_halfFull ? hopSize : 0); }

private:
    void loadFrame(bool imaginary);
    void emitPair(std::vector<float>& flux);

    std::vector<float> m_input;    // the last windowSize samples, oldest first
    std::size_t m_fill = 0;        // new samples in the second half of m_input
    bool m_halfFull = false;       // the real part of m_pair holds a frame
    std::vector<float> m_window;   // Hamming
    std::vector<float> m_weight;   // per bin, of its rise
    std::vector<float> m_previous; // magnitudes of the previous frame
    std::vector<float> m_even;     // magnitudes of the pair's first frame
    std::vector<float> m_odd;      // and of its second
    // One complex FFT of two real frames, in split arrays: input real and
    // imaginary parts, output real and imaginary parts, windowSize each.
    float* m_buffers = nullptr;
    fftwf_plan m_plan = nullptr;
};

} // namespace Sentio
