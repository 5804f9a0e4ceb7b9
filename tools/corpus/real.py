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
# The intensity copy: brighter, 15 % faster and 4 dB louder. The 6 dB of
# headroom first keep the treble boost from clipping; the limiter takes the
# gain back up without clipping either.
INTENSER = ("gain", "-6", "treble", "6", "tempo", "1.15", "gain", "-l", "10")
COLUMNS = ("track", "variant", "rms_db")

Excerpt = namedtuple("Excerpt", "name source plain intenser")


def find_tracks():
    """(name, path) of every track, and the sources that have none."""
    tracks, empty, names = [], [], set()
    for package, pattern in SOURCES:
        found = sorted(glob.glob(pattern, recursive=True))
        if not found:
            empty.append(package)
        for path in found:
            rel = os.path.splitext(os.path.relpath(path, os.path.dirname(pattern.split("*")[0])))[0]
            name = package + "-" + rel.replace(os.sep, "-")
            if name in names or name.endswith("_intenser"):
                raise render.RenderError("two tracks would share the excerpt name " + name)
            names.add(name)
            tracks.append((name, path))
    return tracks, empty


def build(out_dir, workers):
    """Writes the excerpts and their manifest; returns (rows, failures)."""
    render.check_tools()
    if not shutil.which("ffmpeg") or not shutil.which("ffprobe"):
        raise render.RenderError("missing: ffmpeg; run scripts/install-deps.sh models")
    tracks, empty = find_tracks()
    if empty:
        raise render.RenderError("no tracks from " + ", ".join(empty) + "; install " + PACKAGES)
    audio = os.path.join(out_dir, "audio")
    os.makedirs(audio, exist_ok=True)
    jobs = [Excerpt(name, path, os.path.join(audio, name + ".mp3"),
                    os.path.join(audio, name + "_intenser.mp3")) for name, path in tracks]
    with ThreadPoolExecutor(max_workers=workers) as pool:
        outcomes = list(pool.map(_make, jobs))
    rows, failures = [], []
    for job, (levels, error) in zip(jobs, outcomes):
        if error:
            failures.append((job.source, error))
            continue
        for variant, path in (("plain", job.plain), ("intenser", job.intenser)):
            rows.append({"path": path, "arousal": "", "valence": "", "group": "real-" + job.name,
                         "source": "real", "track": job.name, "variant": variant,
                         "rms_db": levels[variant]})
    manifest.write_csv(os.path.join(out_dir, "manifest.csv"), manifest.COLUMNS + COLUMNS, rows)
    return rows, failures


def _make(job):
    """({variant: RMS dB}, None), or (None, the reason it failed)."""
    wav = os.path.splitext(job.plain)[0] + ".wav"
    intenser = os.path.splitext(job.intenser)[0] + ".wav"
    try:
        length = float(render.run_tool(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                             "-of", "csv=p=0", job.source]).stdout.strip())
        start = max(0.0, min(length * EXCERPT_AT, length - EXCERPT_SECONDS))
        render.run_tool(["ffmpeg", "-v", "error", "-y", "-ss", "%.2f" % start, "-t", str(EXCERPT_SECONDS),
              "-i", job.source, "-ac", "2", "-ar", str(render.SAMPLE_RATE), wav])
        made = render.run_tool(["sox", "-R", wav, intenser] + list(INTENSER))
        if "clipped" in made.stderr:
            raise render.RenderError("the intenser copy clipped: " + made.stderr.strip())
        for source, target in ((wav, job.plain), (intenser, job.intenser)):
            render.run_tool(["lame", "--quiet", "-b", str(render.MP3_BITRATE), source, target])
        levels = {"plain": render.measure(job.plain).rms_db,
                  "intenser": render.measure(job.intenser).rms_db}
        return levels, None
    except (OSError, ValueError, render.RenderError) as e:
        return None, str(e)
    finally:
        for path in (wav, intenser):
            if os.path.exists(path):
                os.remove(path)


