/*
 * Reads sound files through libsndfile and delivers mono floats. Single-channel files go straight
 * into the caller's buffer, while others pass through an interleaved buffer and are averaged; both
 * paths then check for errors and replace non-finite samples.
 */
#include "audio/SndfileSource.h"

#include <sndfile.h>

#include <algorithm>

namespace Sentio {

namespace {

// Interleaved frames read at a time, so the buffer stays small whatever the
// channel count.
constexpr std::size_t kChunkFrames = 4096;

} // namespace

SndfileSource::~SndfileSource()
{
    if (m_file)
        sf_close(m_file);
}

std::unique_ptr<AudioSource> SndfileSource::open(const std::string& path, std::string& error)
{
    // Zeroed because libsndfile expects the format field to be 0 when opening for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // With no handle to ask, a null argument fetches the error of the failed open.
        error = sf_strerror(nullptr);
        return nullptr;
    }
    std::unique_ptr<SndfileSource> source(new SndfileSource);
    // Stored at once, so the destructor closes the file on the early returns below.
    source->m_file = file;
    if (info.channels <= 0 || info.samplerate <= 0) {
        error = "no audio channels";
        return nullptr;
    }
    // Bounds the interleaved buffer: 4096 frames of 64 channels are 262144 floats, or 1 MiB.
    if (info.channels > kMaxChannels) {
        error = std::to_string(info.channels) + " channels, more than " +
                std::to_string(kMaxChannels);
        return nullptr;
    }
    source->m_rate = info.samplerate;
    source->m_channels = info.channels;
    source->m_exact = info.frames > 0 ? static_cast<long>(info.frames) : -1;
    return source;
}

std::size_t SndfileSource::read(float* mono, std::size_t capacity)
{
    if (m_channels == 1) {
        const sf_count_t got = sf_readf_float(m_file, mono, static_cast<sf_count_t>(capacity));
        checkError();
        const std::size_t frames = got > 0 ? static_cast<std::size_t>(got) : 0;
        replaceNonFinite(mono, frames);
        return frames;
    }
    const std::size_t channels = static_cast<std::size_t>(m_channels);
    m_interleaved.resize(kChunkFrames * channels);
    std::size_t filled = 0;
    while (filled < capacity) {
        // A capacity of 10000 is read as 4096, 4096 and 1808 frames.
        const std::size_t want = std::min(kChunkFrames, capacity - filled);
        const sf_count_t got =
            sf_readf_float(m_file, m_interleaved.data(), static_cast<sf_count_t>(want));
        checkError();
        const std::size_t frames = got > 0 ? static_cast<std::size_t>(got) : 0;
        mixDown(frames, mono + filled);
        // Runs after the mix, so a frame with several bad channels counts as one replaced sample.
        replaceNonFinite(mono + filled, frames);
        filled += frames;
        // A short read means the end of the stream or an error.
        if (frames < want)
            break;
    }
    return filled;
}

void SndfileSource::mixDown(std::size_t frames, float* mono) const
{
    const std::size_t channels = static_cast<std::size_t>(m_channels);
    const float scale = 1.0f / static_cast<float>(m_channels);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c)
            sum += m_interleaved[i * channels + c];
        mono[i] = sum * scale;
    }
}

void SndfileSource::checkError()
{
    // Keeps the first error's text when later reads fail as well.
    if (!failed() && sf_error(m_file) != SF_ERR_NO_ERROR)
        fail(sf_strerror(m_file));
}

} // namespace Sentio
