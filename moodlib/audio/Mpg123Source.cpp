#include "audio/Mpg123Source.h"

#include <mpg123.h>

namespace Sentio {

namespace {

bool initLibrary()
{
    // Needed by older libmpg123 releases, harmless with newer ones.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

} // namespace

Mpg123Source::~Mpg123Source()
{
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
}

std::unique_ptr<AudioSource> Mpg123Source::open(const std::string& path, std::string& error)
{
    if (!initLibrary()) {
        error = "the MP3 decoder could not start";
        return nullptr;
    }
    std::unique_ptr<Mpg123Source> source(new Mpg123Source);
    int err = MPG123_OK;
    source->m_handle = mpg123_new(nullptr, &err);
    if (!source->m_handle) {
        error = mpg123_plain_strerror(err);
        return nullptr;
    }
    mpg123_handle* h = source->m_handle;
    mpg123_param(h, MPG123_FLAGS,
                 MPG123_MONO_MIX | MPG123_FORCE_FLOAT | MPG123_QUIET | MPG123_GAPLESS, 0.0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(h, path.c_str()) != MPG123_OK ||
        mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) {
        error = mpg123_strerror(h);
        return nullptr;
    }
    if (encoding != MPG123_ENC_FLOAT_32 || channels != 1 || rate <= 0) {
        error = "unexpected decoder output format";
        return nullptr;
    }
    source->m_rate = static_cast<double>(rate);
    // The output keeps the rate the file starts with: the frames of a part
    // joined from a file of another rate are resampled to it, instead of
    // being counted as if they had it. (Frames at that rate decode as before.)
    mpg123_param(h, MPG123_FORCE_RATE, rate, 0.0);
    // Only an encoder's info frame (it records the encoder delay) makes the
    // length exact; without one mpg123_length() extrapolates from the file size.
    long delay = -1;
    double unused = 0.0;
    const off_t length = mpg123_length(h);
    if (mpg123_getstate(h, MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK && delay >= 0 &&
        length > 0)
        source->m_exact = static_cast<long>(length);
    return source;
}

std::size_t Mpg123Source::read(float* mono, std::size_t capacity)
{
    std::size_t filled = 0;
    while (filled < capacity && !m_done) {
        size_t bytes = 0;
        const int rc = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(mono + filled),
                                   (capacity - filled) * sizeof(float), &bytes);
        // The call that reports the end can still carry the last samples.
        filled += bytes / sizeof(float);
        if (rc == MPG123_DONE) {
            m_done = true;
        } else if (rc == MPG123_NEW_FORMAT && !keepsFormat()) {
            m_done = true;
            fail("the sample rate changes and cannot be converted back");
        } else if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            m_done = true;
            fail(mpg123_strerror(m_handle));
        }
    }
    return filled;
}

bool Mpg123Source::keepsFormat() const
{
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    return mpg123_getformat(m_handle, &rate, &channels, &encoding) == MPG123_OK &&
           static_cast<double>(rate) == m_rate && channels == 1 && encoding == MPG123_ENC_FLOAT_32;
}

} // namespace Sentio
