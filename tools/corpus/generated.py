"""The designed corpus: MIDI written here, labelled by the cue rule."""

import os

import compose
import design
import manifest
import midifile
import render

DEFAULT_POINTS = 200
DEFAULT_SEED = 20130487

DESIGN_COLUMNS = ("point", "seed", "mode", "harmony", "bpm", "velocity", "expression",
                  "register", "duty", "notes_per_beat", "tonic", "programs", "arousal",
                  "valence")


def prepare(out_dir, points, seed):
    """Writes the MIDI files and design.csv; returns (manifest entries, render jobs)."""
    midi_dir = os.path.join(out_dir, "midi")
    audio_dir = os.path.join(out_dir, "audio")
    os.makedirs(midi_dir, exist_ok=True)
    os.makedirs(audio_dir, exist_ok=True)
    entries, jobs, table = [], [], []
    for point in design.sample_points(points, seed):
        arousal, valence = design.labels(point)
        table.append(_design_row(point, arousal, valence))
        for program in point.programs:
            stem = "g%04d_p%03d" % (point.index, program)
            midi_path = os.path.join(midi_dir, stem + ".mid")
            midifile.write(midi_path, compose.compose(point, program))
            mp3 = os.path.join(audio_dir, stem + ".mp3")
            jobs.append(render.Job(midi_path, mp3))
            # Both timbres of a point share its group: they are one piece of music.
            entries.append({"path": mp3, "arousal": "%.4f" % arousal,
                            "valence": "%.4f" % valence, "group": "gen-%04d" % point.index,
                            "source": "generated", "program": program})
    manifest.write_csv(os.path.join(out_dir, "design.csv"), DESIGN_COLUMNS, table)
    return entries, jobs


def _design_row(point, arousal, valence):
    row = dict(zip(DESIGN_COLUMNS, (point.index, point.seed, point.mode, point.harmony,
                                    point.bpm, point.velocity, point.expression,
                                    point.register, point.duty, point.notes_per_beat,
                                    point.tonic)))
    row["programs"] = " ".join(str(p) for p in point.programs)
    row["arousal"] = "%.4f" % arousal
    row["valence"] = "%.4f" % valence
    return row
