/*
 * Folds values into lowest/highest buckets as they arrive; the fill count carries over between
 * calls, so chunk sizes do not affect the result.
 */
#include "WaveformEnvelope.h"

#include <algorithm>

void WaveformEnvelope::add(const float* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float v = values[i];
        if (m_fill == 0) {
            // Merges only when a further value needs a bucket: value 131073 turns 131072 one-frame
            // buckets into 65536 of two frames, then opens the next.
            if (buckets() == kMaxBuckets)
                mergePairs();
            m_low.push_back(v);
            m_high.push_back(v);
        } else {
            m_low.back() = std::min(m_low.back(), v);
            m_high.back() = std::max(m_high.back(), v);
        }
        if (++m_fill == m_block)
            m_fill = 0;
    }
    m_frames += static_cast<long long>(count);
}

// Only called with kMaxBuckets full buckets, an even count: the halves are full too.
void WaveformEnvelope::mergePairs()
{
    const std::size_t half = m_low.size() / 2;
    // Works in place: slot i is written after its pair is read, and later pairs lie above it.
    for (std::size_t i = 0; i < half; ++i) {
        m_low[i] = std::min(m_low[2 * i], m_low[2 * i + 1]);
        m_high[i] = std::max(m_high[2 * i], m_high[2 * i + 1]);
    }
    m_low.resize(half);
    m_high.resize(half);
    m_block *= 2;
}
