"""Manifest of the IsoVAT development clips: for evaluation only, never training."""

import os
import re

import manifest
import render

DEFAULT_DIR = "/work/shared/datasets/isovat-dev"
SOURCE = "isovat-dev-evaluation-only"
MANIFEST = "manifest-evaluation-only.csv"
NAME = re.compile(r"^([AV])-(\d{2})-([LMH])\.mp3$")
# Levels are a composed order within a set, not measured values: -1 < 0 < 1.
RANK = {"L": "-1", "M": "0", "H": "1"}
# rms_db: the level baseline the models must beat.
EXTRA_COLUMNS = ("set", "axis", "level", "rms_db")


def build(dataset_dir, out_dir):
    """Writes the manifest; returns (rows written, names skipped)."""
    rows, skipped = [], []
    for name in sorted(os.listdir(dataset_dir)):
        match = NAME.match(name)
        if not match:
            skipped.append(name)
            continue
        axis, number, level = match.groups()
        path = os.path.join(os.path.abspath(dataset_dir), name)
        # Only the designed axis has a level; the other one was held steady, not rated.
        rows.append({"path": path,
                     "arousal": RANK[level] if axis == "A" else "",
                     "valence": RANK[level] if axis == "V" else "",
                     "group": "isovat-%s-%s" % (axis, number), "source": SOURCE,
                     "set": number, "axis": axis, "level": level,
                     "rms_db": render.measure(path).rms_db})
    manifest.write_csv(os.path.join(out_dir, MANIFEST),
                       manifest.COLUMNS + EXTRA_COLUMNS, rows)
    return rows, skipped
