#!/usr/bin/env python3
"""Writes a small library of tagged MP3s, five per quadrant of the
arousal-valence plane, so that a new user can watch the application work.

    python3 tools/demo/demo_library.py [OUT] [--count N] [--seconds S] [--workers W]

The music is composed here by the corpus generator (tools/corpus) from cues
chosen for each quadrant; nothing is downloaded. Everything is fixed by SEED,
so every run writes the same MIDI and therefore the same clips.
"""

import argparse
import csv
import os
import random
import shutil
import sys
import tempfile
import time
import unicodedata
from collections import namedtuple

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.realpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "corpus"))

import compose  # noqa: E402
import design  # noqa: E402
import midifile  # noqa: E402
import render  # noqa: E402

SEED = 20240521
ARTIST = "Affectune Demo"
ALBUM = "Demo Library"
DEFAULT_OUT = "./demo-music"
DEFAULT_SECONDS = 42.0
# Each clip's length is the default times its own factor, so the library does
# not look machine-cut; with the ring-out the clips last about 33-53 s.
LENGTH_SPREAD = 0.15
SECONDS_RANGE = (4.0, 90.0)
MAX_WORKERS = 2  # the machine is shared
# Mastered as one album: each clip is brought towards -20 dBFS RMS but keeps
# half of its distance from it, so the soft pieces stay audibly softer than
# the loud ones (a peak mastering of every file would undo that).
LOUDNESS = render.Loudness(reference_db=-20.0, kept=0.5)
TABLE = "demo-library.csv"

QUADRANTS = {
    1: "bright & energetic",
    2: "tense / angry",
    3: "sad / dark",
    4: "calm / content",
}

# The General MIDI programs used below (numbered from 0), for the printout.
PROGRAM_NAMES = {
    0: "piano", 4: "electric piano", 11: "vibraphone", 16: "organ",
    24: "nylon guitar", 25: "steel guitar", 29: "overdriven guitar",
    30: "distortion guitar", 40: "violin", 42: "cello", 46: "harp", 48: "strings",
    61: "brass", 71: "clarinet", 73: "flute", 89: "warm pad",
}

# How each quadrant is played, after the cue directions in tools/corpus/README.md:
#   1 major, consonant, fast, loud, high, detached, busy, with drums;
#   2 minor, dissonant, fast, loud, low, staccato, busy, with drums;
#   3 minor, slow, soft, low, legato, sparse, no drums;
#   4 major, consonant, slow, soft, high, legato, sparse, no drums.
Design = namedtuple("Design", "quadrant title mode harmony bpm velocity register duty "
                              "notes_per_beat percussion program")
DESIGNS = (
    Design(1, "Sunrise Run", "major", "consonant", 138, 104, 74, 0.45, 2, "full", 0),
    Design(1, "Confetti Parade", "major", "consonant", 128, 110, 72, 0.35, 2, "full", 61),
    Design(1, "Fjäll Sprint", "major", "consonant", 150, 100, 76, 0.5, 2, "light", 25),
    Design(1, "Summer Kite", "major", "consonant", 132, 98, 78, 0.4, 4, "light", 11),
    Design(1, "Joyride Boulevard", "major", "consonant", 144, 112, 70, 0.5, 2, "full", 16),
    Design(2, "Storm Warning", "minor", "dissonant", 168, 116, 54, 0.3, 2, "full", 30),
    Design(2, "Iron Pursuit", "minor", "dissonant", 156, 112, 52, 0.35, 4, "full", 48),
    Design(2, "Red Alert", "minor", "dissonant", 176, 120, 56, 0.25, 2, "full", 61),
    Design(2, "Fault Line", "minor", "dissonant", 150, 108, 50, 0.4, 2, "full", 29),
    Design(2, "Hornet's Nest", "minor", "dissonant", 172, 114, 58, 0.3, 4, "light", 40),
    Design(3, "Nachtstück", "minor", "consonant", 56, 48, 55, 1.0, 1, "none", 0),
    Design(3, "Grey Harbour", "minor", "consonant", 60, 44, 52, 1.0, 0.5, "none", 48),
    Design(3, "Empty Station", "minor", "dissonant", 52, 50, 50, 0.95, 1, "none", 89),
    Design(3, "Last Letter", "minor", "consonant", 58, 46, 50, 1.0, 1, "none", 42),
    Design(3, "Winter Elegy", "minor", "consonant", 64, 52, 57, 0.9, 1, "none", 71),
    Design(4, "Café Terrace", "major", "consonant", 76, 58, 68, 0.9, 1, "none", 24),
    Design(4, "Quiet Meadow", "major", "consonant", 70, 54, 72, 1.0, 1, "none", 73),
    Design(4, "桜の風", "major", "consonant", 72, 56, 74, 0.85, 1, "none", 46),
    Design(4, "Lazy Sunday", "major", "consonant", 80, 60, 66, 0.9, 1, "none", 4),
    Design(4, "Evening Tide", "major", "consonant", 66, 50, 70, 1.0, 0.5, "none", 89),
)

Clip = namedtuple("Clip", "number design point seconds file_name")


def plan(count=len(DESIGNS), seconds=DEFAULT_SECONDS):
    """The first `count` clips, taking the quadrants in turn so that any
    count of four or more covers all of them. Seeds, tonics and length
    factors are drawn for all designs whatever the count, so a clip is the
    same music in a short run as in a full one."""
    if not 1 <= count <= len(DESIGNS):
        raise ValueError("count must lie in 1-%d" % len(DESIGNS))
    rng = random.Random(SEED)
    drawn = [(rng.randrange(1 << 30), rng.randrange(12), rng.uniform(-1.0, 1.0))
             for _ in DESIGNS]
    by_quadrant = {q: [i for i, d in enumerate(DESIGNS) if d.quadrant == q] for q in QUADRANTS}
    order = [by_quadrant[q][k] for k in range(len(DESIGNS) // len(QUADRANTS)) for q in QUADRANTS]
    clips = []
    for number, i in enumerate(order[:count], start=1):
        d = DESIGNS[i]
        seed, tonic, spread = drawn[i]
        clips.append(Clip(number, d, _point(i, d, seed, tonic),
                          seconds * (1.0 + LENGTH_SPREAD * spread),
                          _file_name(number, d.title)))
    return clips


def _point(index, d, seed, tonic):
    # Expression rises with velocity, as in the designed corpus.
    u = (d.velocity - design.VELOCITY[0]) / (design.VELOCITY[1] - design.VELOCITY[0])
    expression = round(design.EXPRESSION[0] + u * (design.EXPRESSION[1] - design.EXPRESSION[0]))
    return design.Point(index=index, seed=seed, mode=d.mode, harmony=d.harmony,
                        bpm=float(d.bpm), velocity=d.velocity, expression=expression,
                        register=d.register, duty=d.duty, notes_per_beat=d.notes_per_beat,
                        percussion=d.percussion, tonic=tonic, programs=(d.program,))


def _file_name(number, title):
    # Characters that some file systems (FAT, NTFS) refuse; users copy music around.
    safe = "".join("-" if c in '/\\:*?"<>|' else c for c in title)
    return "%02d %s.mp3" % (number, safe)


def read_id3_text(path):
    """The text frames of a file's ID3v2.3/2.4 tag as {frame id: text}; {}
    when it has none."""
    with open(path, "rb") as f:
        head = f.read(10)
        if len(head) < 10 or head[:3] != b"ID3" or head[3] not in (3, 4):
            return {}
        body = f.read(_syncsafe(head[6:10]))
    version, flags = head[3], head[5]
    pos = 0
    if flags & 0x40:  # an extended header comes first
        size = _syncsafe(body[:4]) if version == 4 else int.from_bytes(body[:4], "big") + 4
        pos = size
    frames = {}
    while pos + 10 <= len(body) and body[pos] != 0:
        frame_id = body[pos:pos + 4].decode("latin-1")
        raw = body[pos + 4:pos + 8]
        size = _syncsafe(raw) if version == 4 else int.from_bytes(raw, "big")
        data = body[pos + 10:pos + 10 + size]
        pos += 10 + size
        if frame_id.startswith("T") and data:
            frames[frame_id] = _decode_text(data[0], data[1:])
    return frames


def _syncsafe(b):
    return (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]


def _decode_text(encoding, data):
    codec = {0: "latin-1", 1: "utf-16", 2: "utf-16-be", 3: "utf-8"}.get(encoding)
    if codec is None:
        return None
    return data.decode(codec, errors="replace").rstrip("\0")


def main(argv=None):
    args = _parser().parse_args(argv)
    out = os.path.realpath(args.out)
    if out == REPO or out.startswith(REPO + os.sep):
        return _fail("the output folder lies inside the repository (%s); "
                     "choose one outside it, for example ~/demo-music" % out)
    if os.path.exists(out) and not os.path.isdir(out):
        return _fail("not a folder: " + out)
    try:
        render.check_tools()
        clips = plan(args.count, args.seconds)
        os.makedirs(out, exist_ok=True)
        start = time.monotonic()
        results = _render(clips, out, args.workers)
    except (OSError, ValueError, render.RenderError) as e:
        return _fail(str(e))
    took = time.monotonic() - start
    _write_table(os.path.join(out, TABLE), clips, results)
    _print(out, clips, results, took)
    return 1 if any(r.error for r in results) else 0


def _render(clips, out, workers):
    """Renders in a hidden work folder (the application skips hidden folders)
    and moves each finished MP3 into place, so a scan never sees half a file."""
    work = tempfile.mkdtemp(prefix=".demo-library-", dir=out)
    try:
        jobs = []
        for clip in clips:
            stem = os.path.join(work, "clip%02d" % clip.number)
            midifile.write(stem + ".mid", compose.compose(clip.point, clip.design.program,
                                                          clip.seconds))
            jobs.append(render.Job(stem + ".mid", stem + ".mp3",
                                   (clip.design.title, ARTIST, ALBUM), LOUDNESS))
        results = []
        for clip, result in zip(clips, render.render_all(jobs, workers, keep_wav=True)):
            results.append(_finish(clip, result, out))
        return results
    finally:
        shutil.rmtree(work, ignore_errors=True)


Outcome = namedtuple("Outcome", "path level error")


def _finish(clip, result, out):
    """Measures the mastered audio (what the user hears), checks the tag and
    moves the MP3 into the folder."""
    if result.error:
        return Outcome(None, None, result.error)
    wav = result.job.mp3[:-4] + ".wav"
    try:
        level = render.measure(wav)
        tags = read_id3_text(result.job.mp3)
        wanted = {"TIT2": clip.design.title, "TPE1": ARTIST, "TALB": ALBUM}
        lost = [k for k, v in wanted.items() if tags.get(k) != v]
        if lost:
            return Outcome(None, None, "tag text lost on the way through lame: " + ", ".join(
                "%s is %r, not %r" % (k, tags.get(k), wanted[k]) for k in lost))
        path = os.path.join(out, clip.file_name)
        os.replace(result.job.mp3, path)
        return Outcome(path, level, None)
    except (OSError, render.RenderError) as e:
        return Outcome(None, None, str(e))
    finally:
        if os.path.exists(wav):
            os.remove(wav)


def _write_table(path, clips, results):
    """What each clip was made to express, for checking the application's
    placement later; the application itself reads only the MP3s."""
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(("file", "title", "quadrant", "designed_arousal", "designed_valence",
                    "bpm", "mode", "harmony", "program", "seconds", "rms_db"))
        for clip, r in zip(clips, results):
            if r.error:
                continue
            arousal, valence = design.labels(clip.point)
            d = clip.design
            w.writerow((clip.file_name, d.title, d.quadrant, "%.3f" % arousal, "%.3f" % valence,
                        d.bpm, d.mode, d.harmony, d.program, "%.1f" % r.level.seconds,
                        "%.1f" % r.level.rms_db))


def _print(out, clips, results, took):
    made = sum(1 for r in results if not r.error)
    print("demo library: %d of %d clips in %s (%.0f s)" % (made, len(clips), out, took))
    print("  %-28s %-20s %4s  %-5s %-17s %6s %8s" % (
        "file", "quadrant", "bpm", "mode", "instrument", "length", "RMS"))
    for clip, r in zip(clips, results):
        d = clip.design
        name = "%d %s" % (d.quadrant, QUADRANTS[d.quadrant])
        if r.error:
            print("  %s %-20s FAILED: %s" % (_pad(clip.file_name, 28), name, r.error))
            continue
        print("  %s %-20s %4d  %-5s %-17s %5.1fs %5.1f dB" % (
            _pad(clip.file_name, 28), name, d.bpm, d.mode, PROGRAM_NAMES.get(d.program, d.program),
            r.level.seconds, r.level.rms_db))
    print("  table: " + os.path.join(out, TABLE))
    print('Add the folder to Affectune with "Manage Folders".')


def _pad(text, width):
    # East Asian wide characters take two columns in a terminal.
    columns = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)
    return text + " " * max(0, width - columns)


def _parser():
    p = argparse.ArgumentParser(description="Write a demo library of composed, tagged MP3s.")
    p.add_argument("out", nargs="?", default=DEFAULT_OUT,
                   help="output folder, outside the repository (default %(default)s)")
    p.add_argument("--count", type=_count, default=len(DESIGNS),
                   help="clips to make, 1-%d, the quadrants in turn (default %%(default)s)"
                   % len(DESIGNS))
    p.add_argument("--seconds", type=_seconds, default=DEFAULT_SECONDS,
                   help="typical length of the music in seconds, each clip within +-%d %% "
                   "plus about 2.5 s of ring-out (default %%(default)s)" % (LENGTH_SPREAD * 100))
    p.add_argument("--workers", type=_workers, default=MAX_WORKERS,
                   help="parallel renders, 1-%d (default %%(default)s)" % MAX_WORKERS)
    return p


def _count(text):
    n = int(text)
    if not 1 <= n <= len(DESIGNS):
        raise argparse.ArgumentTypeError("between 1 and %d" % len(DESIGNS))
    return n


def _seconds(text):
    s = float(text)
    if not SECONDS_RANGE[0] <= s <= SECONDS_RANGE[1]:
        raise argparse.ArgumentTypeError("between %g and %g" % SECONDS_RANGE)
    return s


def _workers(text):
    n = int(text)
    if not 1 <= n <= MAX_WORKERS:
        raise argparse.ArgumentTypeError("between 1 and %d" % MAX_WORKERS)
    return n


def _fail(message):
    print("demo-library: " + message, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BrokenPipeError:
        # The listing was piped into a reader that stopped (head); the clips are made.
        sys.stdout = open(os.devnull, "w")
        sys.exit(0)
