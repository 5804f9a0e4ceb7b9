#include "audio/SndfileSource.h"

#include <sndfile.h>

namespace Sentio {

SndfileSource::~SndfileSource()
{
    if (m_file)
        sf_close(m_file);
}

std::unique_ptr<AudioSource> SndfileSource::open(const std::string& path, std::string& error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    std::unique_ptr<SndfileSource> source(new SndfileSource);
    source->m_file = file;
    if (info.channels <= 0 || info.samplerate <= 0) {
        error = "no audio channels";
        return nullptr;
    }
    source->m_rate = info.samplerate;
    source->m_channels = info.channels;
    source->m_declared = info.frames > 0 ? static_cast<long>(info.frames) : -1;
    return source;
}

std::size_t SndfileSource::read(float* mono, std::size_t capacity)
{
    if (m_channels == 1) {
        const sf_count_t got = sf_readf_float(m_file, mono, static_cast<sf_count_t>(capacity));
        m_failed = m_failed || sf_error(m_file) != SF_ERR_NO_ERROR;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    m_interleaved.resize(capacity * static_cast<std::size_t>(m_channels));
    const sf_count_t got =
        sf_readf_float(m_file, m_interleaved.data(), static_cast<sf_count_t>(capacity));
    m_failed = m_failed || sf_error(m_file) != SF_ERR_NO_ERROR;
    const std::size_t frames = got > 0 ? static_cast<std::size_t>(got) : 0;
    const float scale = 1.0f / static_cast<float>(m_channels);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < m_channels; ++c)
            sum += m_interleaved[i * static_cast<std::size_t>(m_channels) +
                                 static_cast<std::size_t>(c)];
        mono[i] = sum * scale;
    }
    return frames;
}

} // namespace Sentio
