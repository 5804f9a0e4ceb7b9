// libsentio's audio input on a fuzzed file, decoded to the end as the analysis
// reads it. The file's name ends in AUDIOSOURCE_EXTENSION (".mp3": libmpg123,
// else libsndfile).
#include "FuzzScratch.h"
#include "audio/AudioSource.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using Sentio::AudioSource;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzScratch::write("input" AUDIOSOURCE_EXTENSION, data, size);
    std::string error;
    std::unique_ptr<AudioSource> source = AudioSource::open(path, error);
    if (!source)
        return 0;
    if (!(source->rate() > 0))
        std::abort();
    std::vector<float> block(65536);
    while (const std::size_t got = source->read(block.data(), block.size())) {
        if (got > block.size())
            std::abort();
        // The analysis relies on every sample being a number.
        for (std::size_t i = 0; i < got; ++i)
            if (!std::isfinite(block[i]))
                std::abort();
    }
    return 0;
}
