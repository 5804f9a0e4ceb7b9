#pragma once

#include <cstddef>
#include <vector>

namespace Sentio {

// Maps an autocorrelation over lags onto a tempo axis of `binsPerBpm` bins per
// beat per minute (bin b is b / binsPerBpm BPM, bins 0..binCount-1), then
// strengthens tempos whose half tempo also pulses: enhanced(b) =
// identityGain * h(b) + h(b * stretch). The lag of each bin comes from the
// true onset rate, so the axis means the same BPM at every sample rate.
class BeatHistogram
{
public:
    BeatHistogram(std::size_t binCount, double binsPerBpm, double identityGain, double stretch);

    // `lags[i]` is the autocorrelation at lag i (i < lagCount) of an onset
    // envelope sampled at `onsetRate` values per second. Bins whose lag lies
    // outside 1..lagCount-1 read 0. The result stays valid until the next call.
    const std::vector<float>& compute(const float* lags, std::size_t lagCount, double onsetRate);

private:
    static float at(const std::vector<float>& values, double position);

    double m_binsPerBpm;
    double m_identityGain;
    double m_stretch;
    std::vector<float> m_plain;
    std::vector<float> m_enhanced;
};

} // namespace Sentio
