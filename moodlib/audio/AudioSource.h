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
    // More channels than any real file has; a header that says more is broken.
    static constexpr int kMaxChannels = 64;

    virtual ~AudioSource() = default;

    // MP3 files by their extension through libmpg123, everything else through
    // libsndfile. Null, with the reason in `error`, when the file cannot be read.
    static std::unique_ptr<AudioSource> open(const std::string& path, std::string& error);

    double rate() const { return m_rate; }
    // Fills up to `capacity` samples; 0 at the end of the stream or on a read
    // error (then `failed()` tells which and `errorText()` why).
    virtual std::size_t read(float* mono, std::size_t capacity) = 0;
    bool failed() const { return m_failed; }
    const std::string& errorText() const { return m_error; }
    // Samples the file states exactly (a WAV header, an MP3 info frame), or -1
    // when it does not: an MP3 without an info frame only lets the decoder
    // guess from the file size, and tags and cover art throw that guess off.
    long exactSamples() const { return m_exact; }
    // Samples that were NaN or infinite (a broken float file), read as 0.
    long replacedSamples() const { return m_replaced; }

protected:
    void fail(std::string reason)
    {
        m_failed = true;
        m_error = std::move(reason);
    }

    // Makes every sample a number, counting those it replaces: one NaN would
    // turn every feature of the file into NaN.
    void replaceNonFinite(float* samples, std::size_t count);

    double m_rate = 0.0;
    long m_exact = -1;
    long m_replaced = 0;

private:
    bool m_failed = false;
    std::string m_error;
};

} // namespace Sentio
