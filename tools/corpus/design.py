"""The designed corpus: which cues each clip gets, and the labels they earn.

Every cue is coded on [-1, 1] (low to high) and the labels are weighted sums
of the coded cues, linear and additive as the cue studies found; README.md
says which weight rests on which finding and which are our own scaling.
"""

import math
import random
from collections import namedtuple

TEMPO_BPM = (50.0, 180.0)
VELOCITY = (40, 120)
EXPRESSION = (88, 127)
REGISTER_CENTRE = (48, 84)  # melody centre, C3 to C6
DUTY = (1.0, 0.25)  # sounding fraction of each note's time slot: legato to staccato
NOTES_PER_BEAT = (0.5, 1, 2, 4)
MODES = ("major", "minor")
HARMONIES = ("consonant", "dissonant")
# A drum part: none, a light one (kick and hi-hat), or a full kit.
PERCUSSION = ("none", "light", "full")
# General MIDI programs from different families (program // 8).
PROGRAMS = (0, 4, 11, 16, 24, 48, 61, 71, 73, 89)
PROGRAMS_PER_POINT = 2

# Weights of the coded cues. Mode and harmony are coded +1 major / consonant.
AROUSAL_WEIGHTS = {
    "tempo": 0.28,
    "dynamics": 0.20,
    "percussion": 0.15,
    "density": 0.12,
    "articulation": 0.10,
    "register": 0.05,
    "harmony": -0.05,
}
VALENCE_WEIGHTS = {
    "mode": 0.40,
    "harmony": 0.20,
    "register": 0.15,
    "tempo_shape": 0.15,
    "dynamics": -0.05,
}
# Tempo code at which the valence contribution of tempo peaks.
VALENCE_TEMPO_PEAK = 0.2

Point = namedtuple(
    "Point",
    "index seed mode harmony bpm velocity expression register duty notes_per_beat percussion "
    "tonic programs",
)


def sample_points(count, seed, tempo_bpm=TEMPO_BPM):
    """count design points; every cue's levels are spread evenly over the
    points and shuffled independently, so each cue covers its whole range and
    no two cues move together. Tempi beyond TEMPO_BPM (a wider tempo_bpm) are
    coded as its end."""
    if count < 1:
        raise ValueError("the design needs at least one point")
    rng = random.Random(seed)
    tempo = [_log_scale(tempo_bpm, u) for u in _strata(count, rng)]
    dyn = _strata(count, rng)
    reg = _strata(count, rng)
    duty = _strata(count, rng)
    modes = _levels(MODES, count, rng)
    harmonies = _levels(HARMONIES, count, rng)
    density = _levels(NOTES_PER_BEAT, count, rng)
    percussion = _levels(PERCUSSION, count, rng)
    points = []
    for i in range(count):
        points.append(Point(
            index=i,
            seed=rng.randrange(1 << 30),
            mode=modes[i],
            harmony=harmonies[i],
            bpm=round(tempo[i], 1),
            velocity=round(_lerp(VELOCITY, dyn[i])),
            expression=round(_lerp(EXPRESSION, dyn[i])),
            register=round(_lerp(REGISTER_CENTRE, reg[i])),
            duty=round(_lerp(DUTY, duty[i]), 3),
            notes_per_beat=density[i],
            percussion=percussion[i],
            tonic=rng.randrange(12),
            programs=_pick_programs(rng),
        ))
    return points


def coded_cues(p):
    """The cues of a point on [-1, 1], low to high (staccato is high)."""
    tempo = _code_log(TEMPO_BPM, p.bpm)
    return {
        "tempo": tempo,
        "tempo_shape": 1.0 - 2.0 * ((tempo - VALENCE_TEMPO_PEAK) / (1.0 + VALENCE_TEMPO_PEAK)) ** 2,
        "dynamics": _code(VELOCITY, p.velocity),
        "density": _code_log((NOTES_PER_BEAT[0], NOTES_PER_BEAT[-1]), p.notes_per_beat),
        "articulation": _code(DUTY, p.duty),
        "register": _code(REGISTER_CENTRE, p.register),
        "mode": 1.0 if p.mode == "major" else -1.0,
        "harmony": 1.0 if p.harmony == "consonant" else -1.0,
        "percussion": PERCUSSION.index(p.percussion) - 1.0,
    }


def labels(p):
    """(arousal, valence) of a point, each within [-1, 1]."""
    cues = coded_cues(p)
    arousal = sum(w * cues[c] for c, w in AROUSAL_WEIGHTS.items())
    valence = sum(w * cues[c] for c, w in VALENCE_WEIGHTS.items())
    return _clamp(arousal), _clamp(valence)


def _strata(count, rng):
    values = [(i + rng.random()) / count for i in range(count)]
    rng.shuffle(values)
    return values


def _levels(levels, count, rng):
    values = [levels[i % len(levels)] for i in range(count)]
    rng.shuffle(values)
    return values


def _pick_programs(rng):
    families = {}
    for program in rng.sample(PROGRAMS, len(PROGRAMS)):
        families.setdefault(program // 8, program)
    return tuple(sorted(list(families.values())[:PROGRAMS_PER_POINT]))


def _lerp(bounds, u):
    return bounds[0] + (bounds[1] - bounds[0]) * u


def _log_scale(bounds, u):
    return bounds[0] * (bounds[1] / bounds[0]) ** u


def _code(bounds, value):
    return _clamp(2.0 * (value - bounds[0]) / (bounds[1] - bounds[0]) - 1.0)


def _code_log(bounds, value):
    # Tempo and note rate are heard in ratios: 60 to 120 is as far as 90 to 180.
    span = math.log(bounds[1] / bounds[0])
    return _clamp(2.0 * math.log(value / bounds[0]) / span - 1.0)


def _clamp(x):
    return max(-1.0, min(1.0, x))
