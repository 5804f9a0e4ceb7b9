#include "DrumPattern.h"

#include <cmath>
#include <cstddef>

namespace {

const double pi = std::acos(-1.0);

// xorshift32: the same noise on every platform and standard library.
class Noise
{
public:
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 1u) {}
    float next() // uniform in [-1, 1)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return float(m_state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t m_state;
};

// Uniform noise of amplitude a has an RMS of a / sqrt(3).
const float floorAmplitude = float(0.001 * std::sqrt(3.0));

// A pitch-dropping sine body and the short broadband click of the beater.
void addKick(std::vector<float>& out, std::size_t at, double rate, Noise& noise)
{
    const std::size_t length = std::size_t(0.25 * rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < length && at + i < out.size(); ++i) {
        const double t = double(i) / rate;
        phase += 2.0 * pi * (50.0 + 100.0 * std::exp(-t / 0.03)) / rate;
        const double body = 0.6 * std::exp(-t / 0.08) * std::sin(phase);
        const double click = 0.4 * noise.next() * std::exp(-t / 0.008);
        out[at + i] += float(body + click);
    }
}

void addSnare(std::vector<float>& out, std::size_t at, double rate, Noise& noise)
{
    const std::size_t length = std::size_t(0.2 * rate);
    for (std::size_t i = 0; i < length && at + i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double body = 0.3 * std::sin(2.0 * pi * 190.0 * t) * std::exp(-t / 0.04);
        const double rattle = 0.45 * noise.next() * std::exp(-t / 0.06);
        out[at + i] += float(body + rattle);
    }
}

void addHihat(std::vector<float>& out, std::size_t at, double rate, float level, Noise& noise)
{
    const std::size_t length = std::size_t(0.05 * rate);
    float previous = 0.0f;
    for (std::size_t i = 0; i < length && at + i < out.size(); ++i) {
        const double t = double(i) / rate;
        const float white = noise.next();
        // A first difference tilts the noise towards the treble.
        out[at + i] += float(level * 0.5 * (white - previous) * std::exp(-t / 0.012));
        previous = white;
    }
}

} // namespace

std::vector<float> DrumPattern::render() const
{
    std::vector<float> out = noiseFloor(sampleRate, seconds, seed + 1000);
    Noise noise(seed);
    const double beat = 60.0 / bpm;
    for (int eighth = 0;; ++eighth) {
        const std::size_t at = std::size_t(std::lround(eighth * beat / 2.0 * sampleRate));
        if (at >= out.size())
            break;
        if (eighth % 2 == 1)
            addHihat(out, at, sampleRate, hihatLevel, noise);
        else if (eighth % 4 == 0)
            addKick(out, at, sampleRate, noise);
        else
            addSnare(out, at, sampleRate, noise);
    }
    return out;
}

std::vector<float> noiseFloor(double sampleRate, double seconds, std::uint32_t seed)
{
    std::vector<float> out(std::size_t(sampleRate * seconds));
    Noise noise(seed);
    for (float& s : out)
        s = floorAmplitude * noise.next();
    return out;
}
