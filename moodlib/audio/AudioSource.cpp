/*
 * Picks the decoder for a file by its name alone, and gives the decoders a shared clean-up for
 * broken samples.
 */
#include "audio/AudioSource.h"

#include "audio/Mpg123Source.h"
#include "audio/SndfileSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Sentio {

namespace {

bool hasMp3Extension(const std::string& path)
{
    // Without this check the unsigned subtraction below would wrap around for short names.
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    // Taken as unsigned char because std::tolower is undefined for negative values; "SONG.MP3"
    // matches too.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".mp3";
}

} // namespace

void AudioSource::replaceNonFinite(float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(samples[i])) {
            samples[i] = 0.0f;
            ++m_replaced;
        }
    }
}

std::unique_ptr<AudioSource> AudioSource::open(const std::string& path, std::string& error)
{
    return hasMp3Extension(path) ? Mpg123Source::open(path, error)
                                 : SndfileSource::open(path, error);
}

} // namespace Sentio
