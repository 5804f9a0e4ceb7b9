"""Short pieces for one design point: a chord progression under a melody.

The cues of the point (mode, harmony, tempo, dynamics, register,
articulation, note rate) are set as given; everything else (tonic, which
progression, the melody's path) comes from the point's own seed.
"""

import random

import midifile as mf

TICKS_PER_BEAT = 480
CLIP_SECONDS = 10.0
TAIL_SECONDS = 0.5  # lets the last notes and the reverb ring out
MELODY, CHORDS, DRUMS = 0, 1, 9  # channel 10 is the General MIDI kit
CHANNEL_VOLUME = 100

SCALES = {"major": (0, 2, 4, 5, 7, 9, 11), "minor": (0, 2, 3, 5, 7, 8, 10)}
# Scale degrees (0 = tonic), one chord per bar, ending on the tonic.
PROGRESSIONS = {
    "major": ((0, 3, 4), (0, 5, 3, 4), (0, 4, 5, 3), (0, 1, 4)),
    "minor": ((0, 3, 4), (0, 5, 2, 6), (0, 5, 3, 4), (0, 3, 6, 2)),
}
DISSONANT_ADDITIONS = (1, 6)  # minor second and tritone above the root
CHROMATIC_SHARE = 0.3  # melody notes bent off the scale in dissonant clips


def bar_count(bpm, seconds=CLIP_SECONDS):
    return max(2, round(seconds * bpm / 240.0))


def compose(point, program, seconds=CLIP_SECONDS):
    """A format-0 MIDI file playing the point with one General MIDI program,
    the whole number of bars nearest `seconds` long (the demo library asks for
    longer pieces than the corpus)."""
    rng = random.Random(point.seed)
    bars = bar_count(point.bpm, seconds)
    chords = progression(point, bars, rng)
    events = _header(point, program)
    events += chord_part(point, chords, rng)
    events += melody_part(point, chords, rng)
    events += _drum_part(point, len(chords), rng)
    return finish(events, bars, point.bpm)


def progression(point, bars, rng):
    """One chord per bar, from the mode's progressions, ending on the tonic."""
    chosen = rng.choice(PROGRESSIONS[point.mode])
    degrees = [chosen[b % len(chosen)] for b in range(bars - 1)] + [0]
    return [_chord(point, d) for d in degrees]


def tempo_events(bpm):
    tempo = round(60_000_000 / bpm)
    return [
        mf.Event(0, bytes([0xFF, 0x51]) + tempo.to_bytes(3, "big")),
        mf.Event(0, bytes([0xFF, 0x58, 4, 2, 24, 8])),
    ]


def finish(events, bars, bpm):
    """The file of the events, ended after the last bar and the ring-out."""
    end = bars * 4 * TICKS_PER_BEAT
    events.append(mf.Event(end + _ticks(TAIL_SECONDS, bpm), mf.END_OF_TRACK))
    # Note-offs first at equal ticks, so a repeated pitch is not cut short.
    events.sort(key=lambda e: (e.tick, not _is_note_off(e.msg)))
    return mf.MidiFile(0, TICKS_PER_BEAT, [events])


def _header(point, program):
    events = tempo_events(point.bpm)
    for chan in (MELODY, CHORDS):
        events += [
            mf.Event(0, bytes([0xC0 | chan, program])),
            mf.Event(0, bytes([0xB0 | chan, 7, CHANNEL_VOLUME])),
            mf.Event(0, bytes([0xB0 | chan, 11, point.expression])),
        ]
    return events


def _chord(point, degree):
    """Pitches of the chord on a scale degree, an octave or so under the melody."""
    scale = SCALES[point.mode]
    steps = [scale[(degree + k) % 7] + 12 * ((degree + k) // 7) for k in (0, 2, 4)]
    if point.mode == "minor" and degree == 4:
        steps[1] += 1  # the leading tone makes the dominant major
    root = _at_or_above(point.tonic + steps[0], point.register - 19)
    pitches = [root + s - steps[0] for s in steps]
    if point.harmony == "dissonant":
        pitches += [root + a for a in DISSONANT_ADDITIONS]
    bass = root - 12 if root - 12 >= 28 else root
    return sorted(set(pitches + [bass]))


def chord_part(point, chords, rng, channel=CHORDS):
    step = 4 if point.notes_per_beat < 1 else 2 if point.notes_per_beat < 2 else 1
    events = []
    for bar, chord in enumerate(chords):
        for beat in range(0, 4, step):
            start = (bar * 4 + beat) * TICKS_PER_BEAT
            vel = vary_velocity(point.velocity * 0.8, beat == 0, rng)
            for pitch in chord:
                events += note_events(channel, pitch, vel, start, step, point.duty)
    return events


def melody_part(point, chords, rng, channel=MELODY):
    scale = set((point.tonic + s) % 12 for s in SCALES[point.mode])
    ladder = [p for p in range(point.register - 9, point.register + 10) if p % 12 in scale]
    slot = 1.0 / point.notes_per_beat
    events, index = [], len(ladder) // 2
    for n in range(round(len(chords) * 4 * point.notes_per_beat)):
        beat = n * slot
        bar = int(beat // 4)
        index = _next_index(index, ladder, rng)
        if beat % 4 == 0:
            index = _nearest_chord_tone(index, ladder, chords[bar])
        pitch = ladder[index]
        if point.harmony == "dissonant" and rng.random() < CHROMATIC_SHARE:
            pitch += rng.choice((-1, 1))
        start = round(beat * TICKS_PER_BEAT)
        vel = vary_velocity(point.velocity, beat % 4 == 0, rng)
        events += note_events(channel, pitch, vel, start, slot, point.duty)
    return events


# General MIDI kit notes.
KICK, SNARE, CLOSED_HAT, CRASH = 36, 38, 42, 49


def _drum_part(point, bars, rng):
    """Nothing, kick and hi-hat on the beats, or a full kit whose hi-hat
    follows the note rate."""
    if point.percussion == "none":
        return []
    full = point.percussion == "full"
    hats_per_beat = 1 if not full else max(2, int(point.notes_per_beat))
    events = []
    for bar in range(bars):
        for beat in range(4):
            start = (bar * 4 + beat) * TICKS_PER_BEAT
            if beat in (0, 2):
                events += drum_hit(KICK, point.velocity, start, rng)
            if full and beat in (1, 3):
                events += drum_hit(SNARE, point.velocity, start, rng)
            for h in range(hats_per_beat):
                events += drum_hit(CLOSED_HAT, point.velocity * 0.7, start + h * TICKS_PER_BEAT // hats_per_beat, rng)
        if full and bar == 0:
            events += drum_hit(CRASH, point.velocity, bar * 4 * TICKS_PER_BEAT, rng)
    return events


def drum_hit(note, velocity, start, rng):
    return note_events(DRUMS, note, vary_velocity(velocity, False, rng), start, 0.25, 1.0)


def _next_index(index, ladder, rng):
    step = rng.choice((-2, -1, -1, 0, 1, 1, 2))
    centre = len(ladder) // 2
    if abs(index - centre) > len(ladder) // 3:
        step = 1 if index < centre else -1  # drift back towards the register
    return max(0, min(len(ladder) - 1, index + step))


def _nearest_chord_tone(index, ladder, chord):
    classes = set(p % 12 for p in chord)
    candidates = [i for i, p in enumerate(ladder) if p % 12 in classes]
    return min(candidates, key=lambda i: abs(i - index)) if candidates else index


def note_events(chan, pitch, velocity, start, beats, duty):
    length = max(30, round(beats * duty * TICKS_PER_BEAT))
    pitch = max(0, min(127, pitch))
    return [
        mf.Event(start, bytes([0x90 | chan, pitch, velocity])),
        mf.Event(start + length, bytes([0x80 | chan, pitch, 0])),
    ]


def vary_velocity(base, accent, rng):
    return max(1, min(127, round(base + (8 if accent else 0) + rng.uniform(-6, 6))))


def _at_or_above(pitch, floor):
    while pitch < floor:
        pitch += 12
    while pitch - 12 >= floor:
        pitch -= 12
    return pitch


def _ticks(seconds, bpm):
    return round(seconds * bpm / 60.0 * TICKS_PER_BEAT)


def _is_note_off(msg):
    return mf.kind(msg) == 0x80 or (mf.kind(msg) == 0x90 and msg[2] == 0)
