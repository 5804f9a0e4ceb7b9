// Curvewright's Mp3Decoder on a fuzzed file: the whole first channel in
// memory, as a tracking job decodes it.
#include "FuzzScratch.h"
#include "Mp3Decoder.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzScratch::write("input.mp3", data, size);
    const DecodedAudio audio = Mp3Decoder().decode(path.c_str());
    if (audio.frames < 0 || audio.stored() != audio.frames)
        std::abort();
    for (float v : audio.pcm)
        if (!(v >= -1.0f && v < 1.0f))
            std::abort();
    return 0;
}
