#pragma once

#include <cstdint>
#include <vector>

// A generated drum loop in 4/4 for tempo tests: kick on beats 1 and 3, snare
// on 2 and 4, a quieter closed hi-hat on every off-beat eighth, over a
// -60 dBFS white-noise floor (never digital silence). Deterministic for a
// given seed at every sample rate.
struct DrumPattern
{
    double bpm = 120.0;
    double sampleRate = 44100.0;
    double seconds = 30.0;
    float hihatLevel = 0.12f; // peak level; kick and snare peak near 1
    std::uint32_t seed = 1;

    std::vector<float> render() const;
};

// Only the -60 dBFS noise floor.
std::vector<float> noiseFloor(double sampleRate, double seconds, std::uint32_t seed = 7);
