#include "Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Room the first reservation may take on a length announced by the file; a
// forged header must not reserve gigabytes. Longer songs still fit: the
// array grows.
constexpr long long kMaxReservedFrames = 48000LL * 60 * 30;
// Nor may it reserve more than the file's bytes can hold: the densest MPEG
// audio frames (8 kbit/s at 24 kHz) carry 576 frames in 24 bytes. A forged
// info frame announces billions of frames in a file of a few hundred bytes.
constexpr long long kMaxFramesPerByte = 24;

long long fileBytes(const char* path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<long long>(std::min<std::uintmax_t>(size, LLONG_MAX / 64));
}

struct HandleDeleter
{
    void operator()(mpg123_handle* h) const
    {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A stream opened with its output fixed to its own rate and channel count in
// signed 16-bit. `status` is 0, -1 (libmpg123 error) or -2 (bad encoding).
struct OpenStream
{
    Handle handle;
    int channels = 0;
    int status = -1;
};

void trouble(const char* text)
{
    std::fprintf(stderr, "Trouble with mpg123: %s\n", text);
}

OpenStream openStream(const char* path)
{
    OpenStream s;
    int code = mpg123_init();
    if (code != MPG123_OK) {
        trouble(mpg123_plain_strerror(code));
        return s;
    }
    s.handle.reset(mpg123_new(nullptr, &code));
    if (!s.handle) {
        trouble(mpg123_plain_strerror(code));
        return s;
    }
    mpg123_handle* h = s.handle.get();
    // Our own lines report the problems; the library's notes would only repeat them.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    long rate = 0;
    int encoding = 0;
    if (!path || mpg123_open(h, path) != MPG123_OK ||
        mpg123_getformat(h, &rate, &s.channels, &encoding) != MPG123_OK) {
        trouble(mpg123_strerror(h));
        return s;
    }
    if (encoding != MPG123_ENC_SIGNED_16 || s.channels < 1) {
        std::fprintf(stderr, "Bad encoding: 0x%x!\n", static_cast<unsigned>(encoding));
        s.status = -2;
        return s;
    }
    mpg123_format_none(h);
    mpg123_format(h, rate, s.channels, encoding);
    s.status = 0;
    return s;
}

// The first sample of every frame of one read, as sample / 32768.
std::size_t firstChannel(const unsigned char* bytes, std::size_t frames, int channels, float* out)
{
    const std::size_t stride = static_cast<std::size_t>(channels) * sizeof(std::int16_t);
    for (std::size_t i = 0; i < frames; ++i) {
        std::int16_t sample;
        std::memcpy(&sample, bytes + i * stride, sizeof sample);
        out[i] = static_cast<float>(sample) / 32768.0f;
    }
    return frames;
}

void reportEnd(mpg123_handle* h, int code)
{
    if (code == MPG123_DONE)
        return;
    std::fprintf(stderr, "Warning: Decoding ended prematurely because: %s\n",
                 code == MPG123_ERR ? mpg123_strerror(h) : mpg123_plain_strerror(code));
}

} // namespace

int Mp3Decoder::sampleCount(const char* path)
{
    const OpenStream s = openStream(path);
    if (s.status != 0)
        return s.status;
    const long long length = std::max<long long>(mpg123_length(s.handle.get()), 0);
    return static_cast<int>(std::min<long long>(length + 12000, INT_MAX));
}

DecodedAudio Mp3Decoder::decode(const char* path) const
{
    DecodedAudio audio;
    const int expected = sampleCount(path);
    if (expected < 0)
        return audio;
    audio.pcm.reserve(static_cast<std::size_t>(
        std::min({static_cast<long long>(expected), kMaxReservedFrames,
                  kMaxFramesPerByte * fileBytes(path)})));
    const long long frames = decode(path, [&audio](const float* values, std::size_t count) {
        audio.pcm.insert(audio.pcm.end(), values, values + count);
    });
    audio.frames = static_cast<int>(std::clamp<long long>(frames, 0, INT_MAX));
    return audio;
}

long long Mp3Decoder::decode(const char* path, const FirstChannelSink& sink) const
{
    const OpenStream s = openStream(path);
    if (s.status != 0)
        return -1;
    mpg123_handle* h = s.handle.get();
    const std::size_t frameBytes = static_cast<std::size_t>(s.channels) * sizeof(std::int16_t);
    std::vector<unsigned char> buffer(std::max(mpg123_outblock(h), frameBytes));
    std::vector<float> values(buffer.size() / frameBytes);
    long long samples = 0;
    int code = MPG123_OK;
    do {
        std::size_t done = 0;
        code = mpg123_read(h, buffer.data(), buffer.size(), &done);
        // The read that reports the end can still carry the song's last samples.
        done = std::min(done, buffer.size());
        samples += static_cast<long long>(done / sizeof(std::int16_t));
        const std::size_t count =
            firstChannel(buffer.data(), done / frameBytes, s.channels, values.data());
        if (count > 0)
            sink(values.data(), count);
    } while (code == MPG123_OK);
    reportEnd(h, code);
    return samples / s.channels;
}
