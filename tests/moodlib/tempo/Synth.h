#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Draws the instruments of the generated tempo fixtures into a mono buffer
// over a -60 dBFS white-noise floor (never digital silence: aubio drops beats
// on it). Times are in seconds, so a piece sounds the same at every rate;
// deterministic for a given seed.
class Synth
{
public:
    Synth(double sampleRate, double seconds, std::uint32_t seed);

    // Drums; a level of 1 peaks near full scale.
    void kick(double at, float level = 1.0f);
    void snare(double at, float level = 1.0f);
    void hihat(double at, float level);
    // A struck string: harmonics that die away, faster the higher they are
    // (`decay` in seconds is the fundamental's), damped after `length`.
    void pluck(double at, double hz, double length, float level, double decay);
    // A held note with a slow swell and release: it starts no onset of its own.
    void pad(double at, double hz, double length, float level);

    // Uniform in [-1, 1), from the same sequence as the drums' noise.
    float noise();

    double sampleRate() const { return m_rate; }
    const std::vector<float>& samples() const { return m_out; }
    std::vector<float> take() { return std::move(m_out); }

    // Frequency of MIDI note `note`.
    static double hz(int note);

private:
    std::size_t index(double at) const;

    double m_rate;
    std::uint32_t m_state;
    std::vector<float> m_out;
};

// Only the -60 dBFS noise floor.
std::vector<float> noiseFloor(double sampleRate, double seconds, std::uint32_t seed = 7);
