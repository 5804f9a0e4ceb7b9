#pragma once

#include "tempo/AutoCorrelation.h"
#include "tempo/BeatHistogram.h"
#include "tempo/PeakPicker.h"
#include "tempo/ZeroPhaseFilter.h"

#include <cstddef>
#include <vector>

namespace Sentio {

// Tempo candidates of one onset-strength window: the window is smoothed
// without delay, its generalised autocorrelation is laid out on a BPM axis in
// quarter-BPM bins, tempos whose half also pulses are strengthened, and the
// two strongest peaks between 50 and 160 BPM are the candidates.
class TempoInduction
{
public:
    struct Candidate
    {
        double bpm;
        double strength; // enhanced histogram value at the peak
    };

    static constexpr double binsPerBpm = 4.0;
    static constexpr double minBpm = 50.0;
    static constexpr double maxBpm = 160.0;

    // `windowSize` onset values per window, sampled at `onsetRate` per second.
    TempoInduction(std::size_t windowSize, double onsetRate);

    // Up to two candidates for `window` (windowSize values), strongest first;
    // none when nothing in the window repeats. Only values from..to-1 are
    // music; the rest is the silence before the stream or after its end.
    std::vector<Candidate> process(const float* window, std::size_t from, std::size_t to);
    // The smoothed window of the last call.
    const std::vector<float>& envelope() const { return m_envelope; }

private:
    ZeroPhaseFilter m_filter;
    AutoCorrelation m_autocorrelation;
    BeatHistogram m_histogram;
    PeakPicker m_peaks;
    std::vector<float> m_envelope;
    std::vector<float> m_centred;
};

} // namespace Sentio
