#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// A decoded song: one value per frame of its first channel, in [-1, 1).
struct DecodedAudio
{
    // 16-bit samples delivered by all reads divided by the channel count.
    int frames = 0;
    std::vector<float> pcm;

    int stored() const { return static_cast<int>(pcm.size()); }
};

// Decodes MP3 files with libmpg123, keeping the first (left) channel.
// Paths are file-system bytes: pass QFile::encodeName(path). Problems are
// reported on standard error; the caller gets fewer frames, or none.
class Mp3Decoder
{
public:
    // Receives the first channel of each read, `count` values in time order.
    using FirstChannelSink = std::function<void(const float* values, std::size_t count)>;

    // mpg123_length of the stream plus 12000; -1 after a libmpg123 error,
    // -2 when the stream does not decode to signed 16-bit samples.
    static int sampleCount(const char* path);

    // The whole first channel in memory. Empty when the file cannot be opened.
    DecodedAudio decode(const char* path) const;

    // Streams the first channel to `sink` without holding the song; returns
    // the frame count, or -1 when the file cannot be opened.
    long long decode(const char* path, const FirstChannelSink& sink) const;
};
