// MoodExtractor::LoadSongData on a fuzzed feature-cache file. A record that
// loads must save and load again to the same shape.
#include "FuzzScratch.h"
#include "MoodExtractor.h"

#include <cstdlib>

using Sentio::MoodExtractor;
using Sentio::song_data;

// libFuzzer calls this once before the first input, so the debug setting holds for all runs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MoodExtractor::setDebug(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzScratch::write("record.dat", data, size);
    song_data record;
    // Refusing a file is a normal outcome; only a record that did load is held to the checks
    // below.
    if (MoodExtractor::LoadSongData(record, path) != 1)
        return 0;
    // A negative nFeatures becomes a huge size in the cast, so any vector present then aborts the
    // run.
    for (const std::vector<double>& vector : record.vectors)
        if (vector.size() != static_cast<std::size_t>(record.nFeatures))
            std::abort();

    const std::string again = FuzzScratch::dir() + "/again.dat";
    if (MoodExtractor::SaveSongData(record, again) != 1)
        std::abort();
    song_data copy;
    // Annotations and vectors are compared by count only; a NaN among the values would not equal
    // its own copy.
    if (MoodExtractor::LoadSongData(copy, again) != 1 || copy.song != record.song ||
        copy.windowed != record.windowed || copy.samples != record.samples ||
        copy.nFeatures != record.nFeatures ||
        copy.annotations.size() != record.annotations.size() ||
        copy.vectors.size() != record.vectors.size())
        std::abort();
    return 0;
}
