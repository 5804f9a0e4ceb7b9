#pragma once

#include <cstdint>
#include <vector>

// A generated piece in 4/4 for tempo tests, over a -60 dBFS white-noise floor
// (never digital silence). By default a drum loop: kick on beats 1 and 3,
// snare on 2 and 4, a quieter closed hi-hat on every off-beat eighth. The
// other settings make it more like music: a kick on every beat, a sustained
// chord pad and a bass line (I-vi-IV-V, two bars per chord), swing,
// syncopation, a soft piano that plays only some beats. Deterministic for a
// given seed at every sample rate.
struct DrumPattern
{
    enum class Kick
    {
        None,
        OneAndThree,
        EveryBeat,  // accented on 1 and 3
        Syncopated, // 1, the and of 2, the and of 3
    };
    enum class Bass
    {
        None,
        EveryBeat,
        Syncopated, // anticipates beats 3 and the next bar by an eighth
    };

    double bpm = 120.0;
    double sampleRate = 44100.0;
    double seconds = 30.0;
    float hihatLevel = 0.12f; // peak level; kick and snare peak near 1; 0: no hi-hat
    std::uint32_t seed = 1;
    Kick kick = Kick::OneAndThree;
    float snareLevel = 1.0f; // 0: no snare
    // Where the off-beat eighth falls, in beats: 0.5 straight, 2/3 a shuffle.
    double swing = 0.5;
    bool pad = false;
    Bass bass = Bass::None;
    bool sparsePiano = false;
    float gain = 1.0f; // of every instrument, not of the noise floor

    std::vector<float> render() const;
};
