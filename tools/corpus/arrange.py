"""Arrangements that sound produced: melody, chords, bass, an optional pad and
a drum kit with fills, each part with its own program, volume and pan.

The cues of the design point are played as compose.py plays them; what is not
a cue (programs, balance, pan, the pad, ride or hi-hat, the sound font and the
room) comes from the production, drawn at random so that the models learn to
ignore it.
"""

import random
from collections import namedtuple

import compose
import midifile as mf

MELODY, CHORDS, BASS, PAD, DRUMS = 0, 1, 2, 3, 9
CLIP_SECONDS = 16.0
SOUND_FONTS = (
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf3/MuseScore_General.sf3",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
)
# General MIDI programs by role, several families each.
LEAD_PROGRAMS = (0, 4, 11, 22, 24, 26, 40, 56, 60, 65, 71, 73, 80, 81)
CHORD_PROGRAMS = (0, 2, 4, 5, 16, 19, 24, 25, 27, 29, 48, 49, 50, 88, 89)
BASS_PROGRAMS = (32, 33, 34, 35, 36, 38, 39, 43)
PAD_PROGRAMS = (48, 49, 50, 52, 88, 89, 91, 94, 95)
# Mix balance (CC 7) and pan (CC 10) ranges per part.
VOLUMES = {MELODY: (92, 118), CHORDS: (70, 100), BASS: (84, 112), PAD: (50, 80), DRUMS: (80, 112)}
PANS = {MELODY: (50, 78), CHORDS: (28, 100), BASS: (58, 70), PAD: (20, 108), DRUMS: (56, 72)}
REVERB = (5, 60)  # sox reverberance, %
ROOM = (20, 90)  # sox room scale, %
LOUDNESS_JITTER_DB = 1.5

Production = namedtuple("Production", "font lead chords bass pad volumes pans ride reverb room "
                                      "loudness_offset")

# General MIDI kit notes.
KICK, SNARE, CLOSED_HAT, CRASH, RIDE = 36, 38, 42, 49, 51
TOMS = (50, 48, 47, 45)


def production(point):
    """The non-cue choices of a point, fixed by its seed."""
    rng = random.Random(point.seed ^ 0x5EED)
    parts = (MELODY, CHORDS, BASS, PAD, DRUMS)
    return Production(
        font=rng.choice(SOUND_FONTS),
        lead=rng.choice(LEAD_PROGRAMS),
        chords=rng.choice(CHORD_PROGRAMS),
        bass=rng.choice(BASS_PROGRAMS),
        pad=rng.choice(PAD_PROGRAMS) if rng.random() < 0.5 else None,
        volumes={p: rng.randint(*VOLUMES[p]) for p in parts},
        pans={p: rng.randint(*PANS[p]) for p in parts},
        ride=rng.random() < 0.3,
        reverb=rng.randint(*REVERB),
        room=rng.randint(*ROOM),
        loudness_offset=round(rng.uniform(-LOUDNESS_JITTER_DB, LOUDNESS_JITTER_DB), 2),
    )


def arrange(point, prod, seconds=CLIP_SECONDS):
    """A format-0 MIDI file of the point in the production's arrangement."""
    rng = random.Random(point.seed)
    bars = compose.bar_count(point.bpm, seconds)
    chords = compose.progression(point, bars, rng)
    events = _header(point, prod)
    events += compose.chord_part(point, [_without_bass(c) for c in chords], rng, CHORDS)
    events += compose.melody_part(point, chords, rng, MELODY)
    events += _bass_part(point, chords, rng)
    if prod.pad is not None:
        events += _pad_part(point, chords, rng)
    events += _drum_part(point, bars, prod, rng)
    return compose.finish(events, bars, point.bpm)


def _header(point, prod):
    events = compose.tempo_events(point.bpm)
    programs = {MELODY: prod.lead, CHORDS: prod.chords, BASS: prod.bass, PAD: prod.pad}
    for chan, program in programs.items():
        if program is not None:
            events.append(mf.Event(0, bytes([0xC0 | chan, program])))
    for chan in programs.keys() | {DRUMS}:
        events += [
            mf.Event(0, bytes([0xB0 | chan, 7, prod.volumes[chan]])),
            mf.Event(0, bytes([0xB0 | chan, 10, prod.pans[chan]])),
            mf.Event(0, bytes([0xB0 | chan, 11, point.expression])),
        ]
    return events


def _without_bass(chord):
    # compose's chords carry their bass an octave down; here the bass has a part of its own.
    return chord[1:] if len(chord) > 3 and chord[1] - chord[0] == 12 else chord


def _bass_part(point, chords, rng):
    """Root on the beat, the fifth and octave between, as fast as the note rate asks."""
    per_beat = min(2, max(0.5, point.notes_per_beat))
    slot = 1.0 / per_beat
    events = []
    for bar, chord in enumerate(chords):
        root = chord[0]
        while root > 52:
            root -= 12
        while root < 28:
            root += 12
        for n in range(round(4 * per_beat)):
            pitch = root if n % 2 == 0 or rng.random() < 0.5 else root + rng.choice((7, 12))
            start = round((bar * 4 + n * slot) * compose.TICKS_PER_BEAT)
            velocity = compose.vary_velocity(point.velocity * 0.9, n == 0, rng)
            events += compose.note_events(BASS, pitch, velocity, start, slot, max(0.5, point.duty))
    return events


def _pad_part(point, chords, rng):
    events = []
    for bar, chord in enumerate(chords):
        start = bar * 4 * compose.TICKS_PER_BEAT
        for pitch in chord[-3:]:
            events += compose.note_events(PAD, pitch + 12, compose.vary_velocity(point.velocity * 0.6, False, rng),
                                   start, 4, 1.0)
    return events


def _drum_part(point, bars, prod, rng):
    """None, kick and hi-hat, or a full kit whose cymbal follows the note rate,
    with a crash every four bars and a fill before it."""
    if point.percussion == "none":
        return []
    full = point.percussion == "full"
    cymbal = RIDE if prod.ride else CLOSED_HAT
    per_beat = 1 if not full else max(2, int(point.notes_per_beat))
    events = []
    for bar in range(bars):
        fill = full and bar % 4 == 3 and bar < bars - 1
        for beat in range(4):
            start = (bar * 4 + beat) * compose.TICKS_PER_BEAT
            if fill and beat == 3:
                events += _fill(point, start, rng)
                continue
            if beat in (0, 2):
                events += compose.drum_hit(KICK, point.velocity, start, rng)
            if full and beat in (1, 3):
                events += compose.drum_hit(SNARE, point.velocity, start, rng)
            for h in range(per_beat):
                offset = h * compose.TICKS_PER_BEAT // per_beat
                events += compose.drum_hit(cymbal, point.velocity * 0.7, start + offset, rng)
        if full and bar % 4 == 0:
            events += compose.drum_hit(CRASH, point.velocity, bar * 4 * compose.TICKS_PER_BEAT, rng)
    return events


def _fill(point, start, rng):
    hits = 4 if point.notes_per_beat >= 1 else 2
    events = []
    for i in range(hits):
        drum = SNARE if i == 0 else TOMS[min(i, len(TOMS) - 1)]
        tick = start + i * compose.TICKS_PER_BEAT // hits
        events += compose.drum_hit(drum, point.velocity, tick, rng)
    return events
