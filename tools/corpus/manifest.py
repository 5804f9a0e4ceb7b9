"""The manifest and level tables every corpus writes, and its summary."""

import csv
import os
import statistics

COLUMNS = ("path", "arousal", "valence", "group", "source")
LEVEL_COLUMNS = ("path", "seconds", "rms_db", "peak_db")
# A peak this close to full scale means the render clipped.
CLIP_DB = -0.1


def write_csv(path, columns, rows):
    """Writes through a temporary file, so an old table survives a failure."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    partial = path + ".partial"
    with open(partial, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=columns, extrasaction="raise", lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)
    os.replace(partial, path)


def write_corpus(out_dir, entries, results, extra_columns=()):
    """entries[i] is the manifest row of results[i]; failed renders are left
    out and returned."""
    rows, levels, failures = [], [], []
    for entry, result in zip(entries, results):
        if result.error:
            failures.append(result)
            continue
        level = result.level
        if "rms_db" in extra_columns:
            entry = dict(entry, rms_db=level.rms_db)
        rows.append(entry)
        levels.append({"path": entry["path"], "seconds": level.seconds,
                       "rms_db": level.rms_db, "peak_db": level.peak_db})
    write_csv(os.path.join(out_dir, "manifest.csv"), COLUMNS + tuple(extra_columns), rows)
    write_csv(os.path.join(out_dir, "levels.csv"), LEVEL_COLUMNS, levels)
    return failures


def summarize(name, results, seconds_taken):
    done = [r for r in results if not r.error]
    lines = ["%s: %d of %d clips rendered in %.1f s" % (name, len(done), len(results), seconds_taken)]
    if done:
        total = sum(r.level.seconds for r in done)
        rms = [r.level.rms_db for r in done]
        size = sum(os.path.getsize(r.job.mp3) for r in done)
        clipped = sum(1 for r in done if r.level.peak_db >= CLIP_DB)
        lines.append("  audio %.1f min, %.1f MB of MP3; RMS dBFS min %.1f median %.1f max %.1f; "
                     "%d clipped" % (total / 60, size / 1e6, min(rms), statistics.median(rms),
                                     max(rms), clipped))
    for r in results:
        if r.error:
            lines.append("  FAILED %s: %s" % (r.job.midi, r.error))
    return "\n".join(lines)
