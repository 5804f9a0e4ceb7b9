"""Real recordings for development: excerpts of game soundtracks that Debian
packages ship, unlabelled, each with a louder, brighter and faster copy.

They measure how predictions spread on produced music and whether they move
the right way when the music gets more intense; they are never training
targets. Nothing of them is committed.
"""

import glob
import os
import shutil
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor

import manifest
import render

# The packages' music folders; the Wesnoth music is kept for independent evaluation.
SOURCES = (
    ("warzone2100", "/usr/share/games/warzone2100/music/**/*.opus"),
    ("hedgewars", "/usr/share/games/hedgewars/Data/Music/*.ogg"),
    ("asc", "/usr/share/games/asc/music/*.mp3"),
)
PACKAGES = "warzone2100-music hedgewars-data asc-music"
EXCERPT_SECONDS = 30.0
# From this share of the track on: past the intros, where most tracks have found their groove.
EXCERPT_AT = 0.3
# The intensity copy: louder (a limiter keeps it from clipping), brighter, 15 % faster.
INTENSER = ("treble", "6", "tempo", "1.15", "gain", "-l", "4")
COLUMNS = ("track", "variant", "rms_db")

Excerpt = namedtuple("Excerpt", "name source plain intenser")


def find_tracks():
    tracks = []
    for package, pattern in SOURCES:
        for path in sorted(glob.glob(pattern, recursive=True)):
            rel = os.path.splitext(os.path.relpath(path, os.path.dirname(pattern.split("*")[0])))[0]
            tracks.append((package + "-" + rel.replace(os.sep, "-"), path))
    return tracks


def build(out_dir, workers):
    """Writes the excerpts and their manifest; returns (rows, failures)."""
    render.check_tools()
    if not shutil.which("ffmpeg") or not shutil.which("ffprobe"):
        raise render.RenderError("missing: ffmpeg; run scripts/install-deps.sh models")
    tracks = find_tracks()
    if not tracks:
        raise render.RenderError("no soundtracks found; install " + PACKAGES)
    audio = os.path.join(out_dir, "audio")
    os.makedirs(audio, exist_ok=True)
    jobs = [Excerpt(name, path, os.path.join(audio, name + ".mp3"),
                    os.path.join(audio, name + "_intenser.mp3")) for name, path in tracks]
    with ThreadPoolExecutor(max_workers=workers) as pool:
        errors = list(pool.map(_make, jobs))
    rows, failures = [], []
    for job, error in zip(jobs, errors):
        if error:
            failures.append((job.source, error))
            continue
        for variant, path in (("plain", job.plain), ("intenser", job.intenser)):
            rows.append({"path": path, "arousal": "", "valence": "", "group": "real-" + job.name,
                         "source": "real", "track": job.name, "variant": variant,
                         "rms_db": render.measure(path).rms_db})
    manifest.write_csv(os.path.join(out_dir, "manifest.csv"), manifest.COLUMNS + COLUMNS, rows)
    return rows, failures


def _make(job):
    wav = os.path.splitext(job.plain)[0] + ".wav"
    intenser = os.path.splitext(job.intenser)[0] + ".wav"
    try:
        length = float(render.run_tool(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                             "-of", "csv=p=0", job.source]).stdout.strip())
        start = max(0.0, min(length * EXCERPT_AT, length - EXCERPT_SECONDS))
        render.run_tool(["ffmpeg", "-v", "error", "-y", "-ss", "%.2f" % start, "-t", str(EXCERPT_SECONDS),
              "-i", job.source, "-ac", "2", "-ar", str(render.SAMPLE_RATE), wav])
        render.run_tool(["sox", "-R", wav, intenser] + list(INTENSER))
        for source, target in ((wav, job.plain), (intenser, job.intenser)):
            render.run_tool(["lame", "--quiet", "-b", str(render.MP3_BITRATE), source, target])
        return None
    except (OSError, ValueError, render.RenderError) as e:
        return str(e)
    finally:
        for path in (wav, intenser):
            if os.path.exists(path):
                os.remove(path)


