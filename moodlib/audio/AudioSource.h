#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Sentio {

// A decoded audio file, read front to back as mono float samples (the mean of
// the channels) in blocks. The only place where the library reads audio.
class AudioSource
{
public:
    virtual ~AudioSource() = default;

    // MP3 files by their extension through libmpg123, everything else through
    // libsndfile. Null, with the reason in `error`, when the file cannot be read.
    static std::unique_ptr<AudioSource> open(const std::string& path, std::string& error);

    double rate() const { return m_rate; }
    // Fills up to `capacity` samples; 0 at the end of the stream or on a read
    // error (then `failed()` tells which).
    virtual std::size_t read(float* mono, std::size_t capacity) = 0;
    bool failed() const { return m_failed; }
    // Samples the file announces, or -1 when it does not say.
    long declaredSamples() const { return m_declared; }

protected:
    double m_rate = 0.0;
    long m_declared = -1;
    bool m_failed = false;
};

} // namespace Sentio
