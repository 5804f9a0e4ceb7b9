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

    virtual double rate() const = 0;
    // Fills up to `capacity` samples; 0 at the end of the stream or on a read
    // error (then `failed()` tells which).
    virtual std::size_t read(float* mono, std::size_t capacity) = 0;
    virtual bool failed() const = 0;
    // Samples the file announces, or -1 when it does not say.
    virtual long declaredSamples() const = 0;
};

} // namespace Sentio
