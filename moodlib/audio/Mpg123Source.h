#pragma once

#include "audio/AudioSource.h"

struct mpg123_handle_struct;

namespace Sentio {

// MP3 decoding straight through libmpg123, which also mixes down to mono.
class Mpg123Source : public AudioSource
{
public:
    ~Mpg123Source() override;
    static std::unique_ptr<AudioSource> open(const std::string& path, std::string& error);

    std::size_t read(float* mono, std::size_t capacity) override;

private:
    Mpg123Source() = default;
    // Whether the output is still the mono float stream at the first rate.
    bool keepsFormat() const;

    mpg123_handle_struct* m_handle = nullptr;
    bool m_done = false;
};

} // namespace Sentio
