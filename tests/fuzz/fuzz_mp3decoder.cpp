// Curvewright's Mp3Decoder on a fuzzed file: streamed into a waveform, as a
// tracking job decodes its song, and whole in memory. Both must see the same
// frames.
#include "FuzzScratch.h"
#include "Mp3Decoder.h"
#include "TrackingImage.h"
#include "WaveformEnvelope.h"

#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzScratch::write("input.mp3", data, size);
    const std::unique_ptr<WaveformEnvelope> wave =
        TrackingImage::decodeWaveform(QString::fromStdString(path));
    const DecodedAudio audio = Mp3Decoder().decode(path.c_str());
    if (!wave || audio.frames < 0 || audio.stored() != audio.frames ||
        wave->frames() != audio.frames)
        std::abort();
    for (float v : audio.pcm)
        if (!(v >= -1.0f && v < 1.0f))
            std::abort();
    return 0;
}
