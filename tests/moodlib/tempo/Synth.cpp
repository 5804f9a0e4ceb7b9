#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

const double pi = std::acos(-1.0);

// Uniform noise of amplitude a has an RMS of a / sqrt(3).
const float floorAmplitude = float(0.001 * std::sqrt(3.0));

// xorshift32, uniform in [-1, 1): the same noise on every platform and
// standard library.
float uniform(std::uint32_t& s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) / 2147483648.0f - 1.0f;
}

std::uint32_t nonZero(std::uint32_t seed)
{
    return seed ? seed : 1u;
}

} // namespace

Synth::Synth(double sampleRate, double seconds, std::uint32_t seed)
    : m_rate(sampleRate), m_state(nonZero(seed)),
      m_out(noiseFloor(sampleRate, seconds, seed + 1000))
{
}

float Synth::noise()
{
    return uniform(m_state);
}

std::size_t Synth::index(double at) const
{
    return std::size_t(std::lround(at * m_rate));
}

double Synth::hz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A pitch-dropping sine body and the short broadband click of the beater.
void Synth::kick(double at, float level)
{
    const std::size_t from = index(at);
    const std::size_t length = std::size_t(0.25 * m_rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < length && from + i < m_out.size(); ++i) {
        const double t = double(i) / m_rate;
        phase += 2.0 * pi * (50.0 + 100.0 * std::exp(-t / 0.03)) / m_rate;
        const double body = 0.6 * std::exp(-t / 0.08) * std::sin(phase);
        const double click = 0.4 * noise() * std::exp(-t / 0.008);
        m_out[from + i] += float(level * (body + click));
    }
}

void Synth::snare(double at, float level)
{
    const std::size_t from = index(at);
    const std::size_t length = std::size_t(0.2 * m_rate);
    for (std::size_t i = 0; i < length && from + i < m_out.size(); ++i) {
        const double t = double(i) / m_rate;
        const double body = 0.3 * std::sin(2.0 * pi * 190.0 * t) * std::exp(-t / 0.04);
        const double rattle = 0.45 * noise() * std::exp(-t / 0.06);
        m_out[from + i] += float(level * (body + rattle));
    }
}

void Synth::hihat(double at, float level)
{
    const std::size_t from = index(at);
    const std::size_t length = std::size_t(0.05 * m_rate);
    float previous = 0.0f;
    for (std::size_t i = 0; i < length && from + i < m_out.size(); ++i) {
        const double t = double(i) / m_rate;
        const float white = noise();
        // A first difference tilts the noise towards the treble.
        m_out[from + i] += float(level * 0.5 * (white - previous) * std::exp(-t / 0.012));
        previous = white;
    }
}

namespace {

// A sine by the two-term recurrence sin(x + w) = 2 cos w sin x - sin(x - w):
// one multiply a sample instead of a call of std::sin.
class Oscillator
{
public:
    Oscillator(double hz, double rate)
        : m_twoCos(2.0 * std::cos(2.0 * pi * hz / rate)),
          m_previous(-std::sin(2.0 * pi * hz / rate))
    {
    }
    double next()
    {
        const double value = m_current;
        m_current = m_twoCos * m_current - m_previous;
        m_previous = value;
        return value;
    }

private:
    double m_twoCos;
    double m_previous;
    double m_current = 0.0;
};

} // namespace

void Synth::pluck(double at, double hz, double length, float level, double decay)
{
    const int partials = 6;
    const double release = 0.05; // the damper's fade after `length`
    const std::size_t from = index(at);
    const std::size_t held = std::size_t(length * m_rate);
    const std::size_t count = std::size_t((length + 4.0 * release) * m_rate);
    const double attack = 0.002 * m_rate; // no click but the string's
    const double damping = std::exp(-1.0 / (release * m_rate));
    for (int k = 1; k <= partials && k * hz < 0.45 * m_rate; ++k) {
        Oscillator sine(k * hz, m_rate);
        const double dying = std::exp(-std::sqrt(double(k)) / (decay * m_rate));
        double amplitude = level / (k * 2.0);
        for (std::size_t i = 0; i < count && from + i < m_out.size(); ++i) {
            const double rise = std::min(1.0, double(i) / attack);
            m_out[from + i] += float(amplitude * rise * sine.next());
            amplitude *= i < held ? dying : dying * damping;
        }
    }
}

void Synth::pad(double at, double hz, double length, float level)
{
    const double swell = 0.4 * m_rate;
    const std::size_t from = index(at);
    const double held = length * m_rate;
    const std::size_t count = std::size_t(held + swell);
    // Two slightly detuned voices per note, with an octave above, for a
    // chorus that never pulses in time with the music.
    const double voices[][2] = {{hz * 0.998, 0.5}, {hz * 1.002, 0.5}, {hz * 2.0, 0.25}};
    for (const auto& voice : voices) {
        Oscillator sine(voice[0], m_rate);
        for (std::size_t i = 0; i < count && from + i < m_out.size(); ++i) {
            const double t = double(i);
            const double envelope = std::min({1.0, t / swell, (held + swell - t) / swell});
            m_out[from + i] += float(level * voice[1] * envelope * sine.next());
        }
    }
}

std::vector<float> noiseFloor(double sampleRate, double seconds, std::uint32_t seed)
{
    std::vector<float> out(std::size_t(sampleRate * seconds));
    std::uint32_t state = nonZero(seed);
    for (float& s : out)
        s = floorAmplitude * uniform(state);
    return out;
}
