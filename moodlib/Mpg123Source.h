/*
 * Declares an audio source that draws mono samples from a single libmpg123 handle it keeps for its
 * lifetime.
 */
#pragma once

#include "AudioSource.h"


// Declared here so that code including this header does not need mpg123.h.
struct mpg123_handle_struct;

namespace Sentio {

// MP3 decoding straight through libmpg123, which also mixes down to mono.
class Mpg123Source : public AudioSource
{
public:
    ~Mpg123Source() override;
    static std::unique_ptr<AudioSource> open(const std::string& path, std::string& error);

    double rate() const override { return m_rate; }
    std::size_t read(float* mono, std::size_t capacity) override;
    bool failed() const override { return m_failed; }
    long declaredSamples() const override { return m_declared; }

private:
    // Private, so other code gets an instance through open().
    Mpg123Source() = default;

    mpg123_handle_struct* m_handle = nullptr;
    double m_rate = 0.0;
    long m_declared = -1;
    bool m_done = false;
    bool m_failed = false;
};

} // namespace Sentio
