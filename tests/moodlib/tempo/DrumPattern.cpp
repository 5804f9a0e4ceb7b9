/*
 * Turns a DrumPattern into audio samples: a Renderer walks the beats, places drums, bass, pad and
 * piano on each at a time in seconds, and takes the finished buffer from its Synth. All parts
 * share the beat length derived from bpm, and the swing fraction sets where the offbeat falls
 * within a beat.
 */
#include "DrumPattern.h"

#include "Synth.h"

#include <array>
#include <cmath>

namespace {

// I-vi-IV-V in C, two bars each: the chord's notes and its bass root.
struct Chord
{
    // MIDI note numbers: 60, 64, 67 are C, E, G, and root 36 is the C two octaves below.
    std::array<int, 3> notes;
    int root;
};
const std::array<Chord, 4> progression = {{
    {{60, 64, 67}, 36},
    {{57, 60, 64}, 33},
    {{53, 57, 60}, 29},
    {{55, 59, 62}, 31},
}};
const int barsPerChord = 2;
const int beatsPerBar = 4;

// Bar 5 gives index 2, the F chord; bar 8 gives 4, which wraps to the first.
const Chord& chordOfBar(int bar)
{
    return progression[std::size_t(bar / barsPerChord) % progression.size()];
}

class Renderer
{
public:
    // m_p is a reference, so the pattern must outlive the Renderer.
    explicit Renderer(const DrumPattern& p) : m_p(p), m_synth(p.sampleRate, p.seconds, p.seed) {}

    std::vector<float> run()
    {
        const double beat = 60.0 / m_p.bpm;
        // Rounded up so that a last partial beat is played too: 10 s at 128 bpm is 21.3 beats, so
        // 22 are started.
        const int beats = int(std::ceil(m_p.seconds / beat));
        for (int b = 0; b < beats; ++b) {
            const int bar = b / beatsPerBar;
            const int inBar = b % beatsPerBar;
            const double at = b * beat;
            drums(at, inBar, beat);
            bass(at, inBar, beat, chordOfBar(bar));
            // Once per chord, on the first beat of every second bar, held for eight beats.
            if (m_p.pad && inBar == 0 && bar % barsPerChord == 0)
                pad(at, beatsPerBar * barsPerChord * beat, chordOfBar(bar));
            if (m_p.sparsePiano)
                piano(at, inBar, beat, chordOfBar(bar));
        }
        return m_synth.take();
    }

private:
    float level(float l) const { return l * m_p.gain; }

    void drums(double at, int inBar, double beat)
    {
        using Kick = DrumPattern::Kick;
        const bool backbeat = inBar % 2 == 1; // beats 2 and 4
        // At 120 bpm a swing of 0.5 puts the offbeat 0.25 s after the beat.
        const double offbeat = at + m_p.swing * beat;
        switch (m_p.kick) {
        case Kick::None:
            break;
        case Kick::OneAndThree:
            if (!backbeat)
                m_synth.kick(at, level(1.0f));
            break;
        case Kick::EveryBeat:
            m_synth.kick(at, level(backbeat ? 0.7f : 1.0f));
            break;
        case Kick::Syncopated:
            if (inBar == 0)
                m_synth.kick(at, level(1.0f));
            if (inBar == 1 || inBar == 2)
                m_synth.kick(offbeat, level(0.8f));
            break;
        }
        if (m_p.snareLevel > 0.0f && backbeat)
            m_synth.snare(at, level(m_p.snareLevel));
        if (m_p.hihatLevel > 0.0f)
            m_synth.hihat(offbeat, level(m_p.hihatLevel));
    }

    void bass(double at, int inBar, double beat, const Chord& chord)
    {
        using Bass = DrumPattern::Bass;
        const double hz = Synth::hz(chord.root);
        if (m_p.bass == Bass::EveryBeat)
            m_synth.pluck(at, hz, 0.8 * beat, level(0.5f), 0.4);
        if (m_p.bass != Bass::Syncopated)
            return;
        // 1, 2, the and of 2 tied over 3, 4, the and of 4 tied over the next 1.
        if (inBar == 0 || inBar == 3)
            m_synth.pluck(at, hz, 0.45 * beat, level(0.5f), 0.4);
        // Longer than a beat, so with swing 0.5 the note from the offbeat sounds past the next
        // beat.
        if (inBar == 1 || inBar == 3)
            m_synth.pluck(at + m_p.swing * beat, hz, 1.2 * beat, level(0.5f), 0.4);
        if (inBar == 1)
            m_synth.pluck(at, hz, 0.45 * beat, level(0.5f), 0.4);
    }

    void pad(double at, double length, const Chord& chord)
    {
        for (int note : chord.notes)
            m_synth.pad(at, Synth::hz(note), length, level(0.06f));
    }

    // Beat 1 always, each other beat one time in two: the tempo has to be
    // heard through the rests.
    void piano(double at, int inBar, double beat, const Chord& chord)
    {
        // On beat 1 the test stops before noise(), so no random value is drawn there.
        if (inBar != 0 && m_synth.noise() < 0.0f)
            return;
        // Beat 4 wraps to the first chord note; over C the bar can hold 72, 76, 79, 72.
        const int note = chord.notes[std::size_t(inBar) % chord.notes.size()] + 12;
        m_synth.pluck(at, Synth::hz(note), 0.9 * beat, level(0.3f), 1.0);
    }

    const DrumPattern& m_p;
    Synth m_synth;
};

} // namespace

std::vector<float> DrumPattern::render() const
{
    return Renderer(*this).run();
}
