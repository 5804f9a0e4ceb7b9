#include "tempo/BeatHistogram.h"

namespace Sentio {

BeatHistogram::BeatHistogram(const Settings& settings, std::size_t lagCount, double onsetRate)
    : m_identityGain(settings.identityGain), m_lagTaps(settings.binCount),
      m_stretchTaps(settings.binCount), m_plain(settings.binCount, 0.0f),
      m_enhanced(settings.binCount, 0.0f)
{
    // Lag in onset values of one beat at bin b: 60 s * onsetRate / (b / binsPerBpm).
    const double lagTimesBin = 60.0 * onsetRate * settings.binsPerBpm;
    for (std::size_t b = 1; b < settings.binCount; ++b) {
        const double lag = lagTimesBin / double(b);
        if (lag >= 1.0)
            m_lagTaps[b] = tap(lag, lagCount);
    }
    for (std::size_t b = 0; b < settings.binCount; ++b)
        m_stretchTaps[b] = tap(double(b) * settings.stretch, settings.binCount);
}

const std::vector<float>& BeatHistogram::compute(const float* lags)
{
    for (std::size_t b = 0; b < m_plain.size(); ++b) {
        const Tap& t = m_lagTaps[b];
        m_plain[b] =
            t.valid ? lags[t.index] + t.weight * (lags[t.index + 1] - lags[t.index]) : 0.0f;
    }
    const float gain = float(m_identityGain);
    for (std::size_t b = 0; b < m_enhanced.size(); ++b) {
        const Tap& t = m_stretchTaps[b];
        const float stretched =
            t.valid ? m_plain[t.index] + t.weight * (m_plain[t.index + 1] - m_plain[t.index])
                    : 0.0f;
        m_enhanced[b] = gain * m_plain[b] + stretched;
    }
    return m_enhanced;
}

// A position in 0..size-1 reads entries index and index + 1 (the last entry
// reads itself with weight 0); anything else reads nothing.
BeatHistogram::Tap BeatHistogram::tap(double position, std::size_t size)
{
    Tap t;
    if (!(position >= 0.0 && position <= double(size) - 1.0) || size < 2)
        return t;
    t.index = std::size_t(position);
    if (t.index + 1 == size)
        t.index -= 1;
    t.weight = float(position - double(t.index));
    t.valid = true;
    return t;
}

} // namespace Sentio
