#pragma once

#include <cstddef>
#include <vector>

// A song's waveform as the lowest and highest value of each block of frames:
// what a drawing of the waveform at any width we render needs, in bounded
// memory whatever the song's length. Blocks start one frame long, so a short
// song keeps every sample; when the buckets would pass kMaxBuckets, pairs are
// merged and the block length doubles.
class WaveformEnvelope
{
public:
    static constexpr int kMaxBuckets = 1 << 17;

    void add(const float* values, std::size_t count);

    long long frames() const { return m_frames; }
    // Frames per bucket; the last bucket may hold fewer.
    long long blockFrames() const { return m_block; }
    int buckets() const { return static_cast<int>(m_low.size()); }
    float low(int bucket) const { return m_low[static_cast<std::size_t>(bucket)]; }
    float high(int bucket) const { return m_high[static_cast<std::size_t>(bucket)]; }

private:
    void mergePairs();

    std::vector<float> m_low;
    std::vector<float> m_high;
    long long m_block = 1;
    long long m_fill = 0; // frames already in the last bucket
    long long m_frames = 0;
};
