#pragma once

#include "AudioSource.h"

#include <vector>

struct sf_private_tag;

namespace Sentio {

// WAV, FLAC, Ogg and whatever else libsndfile reads, mixed down to mono here.
class SndfileSource : public AudioSource
{
public:
    ~SndfileSource() override;
    static std::unique_ptr<AudioSource> open(const std::string& path, std::string& error);

    double rate() const override { return m_rate; }
    std::size_t read(float* mono, std::size_t capacity) override;
    bool failed() const override { return m_failed; }
    long declaredSamples() const override { return m_declared; }

private:
    SndfileSource() = default;

    sf_private_tag* m_file = nullptr;
    double m_rate = 0.0;
    int m_channels = 0;
    long m_declared = -1;
    bool m_failed = false;
    std::vector<float> m_interleaved;
};

} // namespace Sentio
