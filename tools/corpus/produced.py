"""The produced corpus: the designed cues in full arrangements, rendered with
several sound fonts, a room and release mastering; and its evaluation-only
companion, the same clips played in major and in minor.

Labels follow the designed corpus's rule (design.labels); what is not a cue
varies at random (arrange.production).
"""

import os

import arrange
import compose
import design
import manifest
import midifile
import render

DEFAULT_POINTS = 600
DEFAULT_SEED = 20260101
MODES_POINTS = 40
MODES_SEED = 20261231
# RMS level of the master for the softest and the loudest dynamics: produced
# music played loud sits around -10 dBFS RMS (about -9 LUFS), soft music far below.
QUIET_RMS_DB, LOUD_RMS_DB = -24.0, -10.0
# Instruments played harder sound brighter than the sound fonts' velocity
# layers make them: the master's treble follows the dynamics too.
SOFT_TREBLE_DB, HARD_TREBLE_DB = -4.0, 4.0
# Faster than the designed clips go: much produced music lies above 160 BPM,
# where the tempo feature folds back an octave, and the models must learn not
# to read such a fold as calm. Tempi above 180 BPM are coded as 180.
TEMPO_BPM = (50.0, 200.0)
EXTRA_COLUMNS = ("font", "programs", "reverb", "mode", "rms_db")


def prepare(out_dir, points, seed):
    """MIDI files and design.csv of the training clips; returns (entries, jobs)."""
    entries, jobs, table = [], [], []
    for point in design.sample_points(points, seed, TEMPO_BPM):
        arousal, valence = design.labels(point)
        table.append(_design_row(point, arousal, valence))
        entry, job = _clip(out_dir, "p%04d" % point.index, point, "prod-%04d" % point.index,
                           "produced")
        entries.append(entry)
        jobs.append(job)
    manifest.write_csv(os.path.join(out_dir, "design.csv"), DESIGN_COLUMNS, table)
    return entries, jobs


def prepare_modes(out_dir, points=MODES_POINTS, seed=MODES_SEED):
    """Each point twice, in major and in minor, all else equal; evaluation only."""
    entries, jobs = [], []
    for point in design.sample_points(points, seed, TEMPO_BPM):
        for mode in design.MODES:
            variant = point._replace(mode=mode)
            entry, job = _clip(out_dir, "m%04d_%s" % (point.index, mode), variant,
                               "modes-%04d" % point.index, "modes-evaluation-only")
            entries.append(entry)
            jobs.append(job)
    return entries, jobs


def master_rms_db(point, prod):
    """The master's RMS level: it follows the performed dynamics."""
    return QUIET_RMS_DB + (LOUD_RMS_DB - QUIET_RMS_DB) * _dynamics(point) + prod.loudness_offset


def master_treble_db(point):
    return SOFT_TREBLE_DB + (HARD_TREBLE_DB - SOFT_TREBLE_DB) * _dynamics(point)


def _dynamics(point):
    return (point.velocity - design.VELOCITY[0]) / (design.VELOCITY[1] - design.VELOCITY[0])


def _clip(out_dir, stem, point, group, source):
    midi_dir = os.path.join(out_dir, "midi")
    audio_dir = os.path.join(out_dir, "audio")
    os.makedirs(midi_dir, exist_ok=True)
    os.makedirs(audio_dir, exist_ok=True)
    prod = arrange.production(point)
    midi_path = os.path.join(midi_dir, stem + ".mid")
    midifile.write(midi_path, arrange.arrange(point, prod))
    mp3 = os.path.join(audio_dir, stem + ".mp3")
    seconds = compose.bar_count(point.bpm, arrange.CLIP_SECONDS) * 240.0 / point.bpm + 0.4
    mastering = render.Produced(prod.reverb, prod.room, round(master_rms_db(point, prod), 2),
                                round(seconds, 3), round(master_treble_db(point), 2))
    job = render.Job(midi_path, mp3, loudness=mastering, font=prod.font)
    arousal, valence = design.labels(point)
    programs = [prod.lead, prod.chords, prod.bass] + ([prod.pad] if prod.pad is not None else [])
    entry = {"path": mp3, "arousal": "%.4f" % arousal, "valence": "%.4f" % valence,
             "group": group, "source": source, "font": os.path.basename(prod.font),
             "programs": " ".join(map(str, programs)), "reverb": prod.reverb, "mode": point.mode}
    return entry, job


DESIGN_COLUMNS = ("point", "seed", "mode", "harmony", "bpm", "velocity", "expression",
                  "register", "duty", "notes_per_beat", "percussion", "tonic", "arousal",
                  "valence")


def _design_row(point, arousal, valence):
    row = {c: getattr(point, c if c != "point" else "index") for c in DESIGN_COLUMNS[:-2]}
    row["arousal"] = "%.4f" % arousal
    row["valence"] = "%.4f" % valence
    return row
