// Curvewright's SndfileDecoder on a fuzzed file: streamed into a waveform, as a
// tracking job for a FLAC decodes its song, and whole in memory. Both must see
// the same frames, every value a number in [-1, 1].
#include "FuzzScratch.h"
#include "SndfileDecoder.h"
#include "TrackingImage.h"
#include "WaveformEnvelope.h"

#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // libsndfile tells the format by the content, whatever the name says.
    const std::string path = FuzzScratch::write("input.flac", data, size);
    const std::unique_ptr<WaveformEnvelope> wave =
        TrackingImage::decodeWaveform(QString::fromStdString(path));
    const DecodedAudio audio = SndfileDecoder().decode(path.c_str());
    if (!wave || audio.frames < 0 || audio.stored() != audio.frames ||
        wave->frames() != audio.frames)
        std::abort();
    for (float v : audio.pcm)
        if (!(v >= -1.0f && v <= 1.0f))
            std::abort();
    return 0;
}
