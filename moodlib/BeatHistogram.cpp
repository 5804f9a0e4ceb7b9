/*
 * Resamples an autocorrelation from lags to tempo bins, then adds to each bin the value found at
 * its stretched position. compute() fills m_plain completely before it derives m_enhanced, and
 * returns a reference to that member, which the next call overwrites. binCount must be at least 1.
 */
#include "BeatHistogram.h"

#include <cmath>

namespace Sentio {

BeatHistogram::BeatHistogram(std::size_t binCount, double binsPerBpm, double identityGain,
                             double stretch)
    : m_binsPerBpm(binsPerBpm), m_identityGain(identityGain), m_stretch(stretch),
      m_plain(binCount, 0.0f), m_enhanced(binCount, 0.0f)
{
}

const std::vector<float>& BeatHistogram::compute(const float* lags, std::size_t lagCount,
                                                 double onsetRate)
{
    // Lag in onset values of one beat at bin b: 60 s * onsetRate / (b / binsPerBpm).
    const double lagTimesBin = 60.0 * onsetRate * m_binsPerBpm;
    const double lastLag = double(lagCount) - 1.0;
    m_plain[0] = 0.0f;
    for (std::size_t b = 1; b < m_plain.size(); ++b) {
        // With 100 onset values per second and 4 bins per BPM, lagTimesBin is 24000, so bin 480
        // (120 BPM) reads lag 50.
        const double lag = lagTimesBin / double(b);
        if (!(lag >= 1.0 && lag <= lastLag)) {
            m_plain[b] = 0.0f;
            continue;
        }
        const std::size_t i = std::size_t(lag);
        const double w = lag - double(i);
        const float next = i + 1 < lagCount ? lags[i + 1] : lags[i];
        m_plain[b] = float((1.0 - w) * lags[i] + w * next);
    }
    for (std::size_t b = 0; b < m_enhanced.size(); ++b)
        m_enhanced[b] = float(m_identityGain * m_plain[b]) + at(m_plain, double(b) * m_stretch);
    return m_enhanced;
}

// Linear interpolation between bins; 0 past the last one.
float BeatHistogram::at(const std::vector<float>& values, double position)
{
    // Checked before the cast, since converting a negative or too large double to an integer is
    // undefined.
    if (!(position >= 0.0 && position < double(values.size())))
        return 0.0f;
    const std::size_t i = std::size_t(position);
    if (i + 1 == values.size())
        return values[i];
    const double w = position - double(i);
    return float((1.0 - w) * values[i] + w * values[i + 1]);
}

} // namespace Sentio
