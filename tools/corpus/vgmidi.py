"""The VGMIDI phrases, each rendered with several General MIDI programs."""

import csv
import os
import re

import midifile
import render
import retimbre

DEFAULT_DIR = "/work/shared/datasets/vgmidi"
# Piano, string ensemble, brass section, steel guitar, drawbar organ, warm pad.
PROGRAMS = (0, 48, 61, 25, 16, 89)
SAFE_ID = re.compile(r"^[A-Za-z0-9_-]+$")


class DatasetError(ValueError):
    pass


def read_labels(dataset_dir):
    """Rows of labels.csv with their phrase name, checked before any work starts."""
    path = os.path.join(dataset_dir, "labels.csv")
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    seen = {}
    phrases = []
    for line, row in enumerate(rows, start=2):
        phrases.append(_check_row(path, line, row, dataset_dir, seen))
    return phrases


def _check_row(path, line, row, dataset_dir, seen):
    where = "%s line %d" % (path, line)
    for key in ("id", "midi", "valence", "arousal"):
        if not row.get(key):
            raise DatasetError("%s: no %s" % (where, key))
    if not SAFE_ID.match(row["id"]):
        raise DatasetError("%s: unexpected id %r" % (where, row["id"]))
    midi = os.path.realpath(os.path.join(dataset_dir, row["midi"]))
    if not midi.startswith(os.path.realpath(dataset_dir) + os.sep) or not os.path.isfile(midi):
        raise DatasetError("%s: no MIDI file %r inside the dataset" % (where, row["midi"]))
    labels = {}
    for key in ("arousal", "valence"):
        try:
            labels[key] = float(row[key])
        except ValueError:
            raise DatasetError("%s: %s %r is not a number" % (where, key, row[key])) from None
        if not -1.0 <= labels[key] <= 1.0:
            raise DatasetError("%s: %s %r outside [-1, 1]" % (where, key, row[key]))
    # An id names a piece; a piece can give several phrases.
    number = seen.get(row["id"], 0)
    seen[row["id"]] = number + 1
    return {"name": "%s_%d" % (row["id"], number), "piece": row["id"], "midi": midi,
            "arousal": row["arousal"], "valence": row["valence"]}


def prepare(dataset_dir, out_dir, programs, limit=None):
    """Writes the rewritten MIDI files; returns (manifest entries, render jobs)."""
    phrases = read_labels(dataset_dir)[:limit]
    midi_dir, audio_dir = _dirs(out_dir)
    entries, jobs = [], []
    for phrase in phrases:
        original = midifile.read(phrase["midi"])
        for program in programs:
            stem = "%s_p%03d" % (phrase["name"], program)
            midi_path = os.path.join(midi_dir, stem + ".mid")
            midifile.write(midi_path, retimbre.set_program(original, program))
            mp3 = os.path.join(audio_dir, stem + ".mp3")
            jobs.append(render.Job(midi_path, mp3))
            entries.append({"path": mp3, "arousal": phrase["arousal"],
                            "valence": phrase["valence"], "group": "vgmidi-" + phrase["piece"],
                            "source": "vgmidi", "program": program})
    return entries, jobs


def _dirs(out_dir):
    dirs = (os.path.join(out_dir, "midi"), os.path.join(out_dir, "audio"))
    for d in dirs:
        os.makedirs(d, exist_ok=True)
    return dirs
