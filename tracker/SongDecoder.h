#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// A decoded song: one value per frame of its first channel, in [-1, 1].
struct DecodedAudio
{
    // Frames the decoder delivered (for MP3: 16-bit samples divided by the
    // channel count).
    int frames = 0;
    std::vector<float> pcm;

    int stored() const { return static_cast<int>(pcm.size()); }
};

// Decodes a song's file to its first (left) channel, which is all the
// waveform of a tracking image shows. Paths are file-system bytes: pass
// QFile::encodeName(path).
class SongDecoder
{
public:
    // Receives the first channel of each read, `count` values in time order.
    using FirstChannelSink = std::function<void(const float* values, std::size_t count)>;

    virtual ~SongDecoder() = default;

    // Streams the first channel to `sink` without holding the song; returns
    // the frame count, or -1 when the file cannot be opened.
    virtual long long decode(const char* path, const FirstChannelSink& sink) const = 0;

    // The decoder for a file, by the end of its name (any case): libsndfile
    // for FLAC, Ogg (Vorbis or Opus) and WAV, libmpg123 for everything else,
    // as every job was decoded before those formats came.
    static std::unique_ptr<SongDecoder> forFile(const QString& fileName);
};
