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
    struct Settings
    {
        std::size_t binCount;
        double binsPerBpm;
        double identityGain;
        double stretch;
    };

    // For autocorrelations of `lagCount` lags of an onset envelope sampled at
    // `onsetRate` values per second. Bins whose lag lies outside
    // 1..lagCount-1 read 0.
    BeatHistogram(const Settings& settings, std::size_t lagCount, double onsetRate);

    // `lags[i]` is the autocorrelation at lag i. The result stays valid until
    // the next call.
    const std::vector<float>& compute(const float* lags);

private:
    // Where one bin reads its value: linear interpolation between two entries.
    struct Tap
    {
        std::size_t index = 0;
        float weight = 0.0f; // of entry index + 1
        bool valid = false;
    };
    static Tap tap(double position, std::size_t size);

    double m_identityGain;
    std::vector<Tap> m_lagTaps;     // per bin, into the lags
    std::vector<Tap> m_stretchTaps; // per bin, into the plain histogram
    std::vector<float> m_plain;
    std::vector<float> m_enhanced;
};

} // namespace Sentio
