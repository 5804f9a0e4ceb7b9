#pragma once

#include "audio/AudioSource.h"

#include <vector>

struct sf_private_tag;

namespace Sentio {

// WAV, FLAC, Ogg and whatever else libsndfile reads, mixed down to mono here.
class SndfileSource : public AudioSource
{
public:
    ~SndfileSource() override;
    static std::unique_ptr<AudioSource> open(const std::string& path, std::string& error);

    std::size_t read(float* mono, std::size_t capacity) override;

private:
    SndfileSource() = default;
    void mixDown(std::size_t frames, float* mono) const;
    void checkError();

    sf_private_tag* m_file = nullptr;
    int m_channels = 0;
    std::vector<float> m_interleaved;
};

} // namespace Sentio
