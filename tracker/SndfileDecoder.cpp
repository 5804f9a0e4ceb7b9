#include "SndfileDecoder.h"

#include "QsLog.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Frames read at a time: the buffer stays small whatever the channel count.
constexpr std::size_t kChunkFrames = 4096;
// Room the first reservation may take on a length announced by a header; a
// forged one must not reserve gigabytes. Longer songs still fit: it grows.
constexpr long long kMaxReservedFrames = 48000LL * 60 * 30;

struct FileCloser
{
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using File = std::unique_ptr<SNDFILE, FileCloser>;

QString pathText(const char* path)
{
    return path ? QFile::decodeName(path) : QStringLiteral("(no path)");
}

// Null, with a log line saying why, when the file gives no audio we can draw.
File openFile(const char* path, SF_INFO& info)
{
    info = SF_INFO{};
    File file(path ? sf_open(path, SFM_READ, &info) : nullptr);
    if (!file) {
        LOG_WARN() << "[SndfileDecoder::decode] Cannot read " << pathText(path) << ": "
                   << QString::fromUtf8(sf_strerror(nullptr));
        return nullptr;
    }
    if (info.channels < 1 || info.channels > SndfileDecoder::kMaxChannels || info.samplerate <= 0) {
        LOG_WARN() << "[SndfileDecoder::decode] Cannot read " << pathText(path) << ": "
                   << info.channels << " channels at " << info.samplerate << " Hz";
        return nullptr;
    }
    return file;
}

// The first value of every frame, made a number in [-1, 1]: a float file may
// hold anything, and the plot's scale ends there.
void firstChannel(const float* interleaved, std::size_t frames, int channels, float* out)
{
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = interleaved[i * static_cast<std::size_t>(channels)];
        out[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
}

} // namespace

long long SndfileDecoder::frameCount(const char* path)
{
    SF_INFO info;
    const File file = openFile(path, info);
    return file ? static_cast<long long>(std::max<sf_count_t>(info.frames, 0)) : -1;
}

DecodedAudio SndfileDecoder::decode(const char* path) const
{
    DecodedAudio audio;
    const long long expected = frameCount(path);
    if (expected < 0)
        return audio;
    audio.pcm.reserve(static_cast<std::size_t>(std::min(expected, kMaxReservedFrames)));
    const long long frames = decode(path, [&audio](const float* values, std::size_t count) {
        audio.pcm.insert(audio.pcm.end(), values, values + count);
    });
    audio.frames = static_cast<int>(std::clamp<long long>(frames, 0, INT_MAX));
    return audio;
}

long long SndfileDecoder::decode(const char* path, const FirstChannelSink& sink) const
{
    SF_INFO info;
    const File file = openFile(path, info);
    if (!file)
        return -1;
    std::vector<float> interleaved(kChunkFrames * static_cast<std::size_t>(info.channels));
    std::vector<float> values(kChunkFrames);
    long long frames = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), kChunkFrames);
        if (got <= 0)
            break;
        const std::size_t count = static_cast<std::size_t>(got);
        firstChannel(interleaved.data(), count, info.channels, values.data());
        sink(values.data(), count);
        frames += got;
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        LOG_WARN() << "[SndfileDecoder::decode] Decoding " << pathText(path) << " ended after "
                   << frames << " frames: " << QString::fromUtf8(sf_strerror(file.get()));
    return frames;
}
