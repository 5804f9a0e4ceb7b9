"""MIDI to MP3 through fluidsynth, lame and sox, several files at a time."""

import math
import os
import shutil
import subprocess
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
SAMPLE_RATE = 44100
# One gain for every render, so that loudness stays a property of the music
# (velocity, expression) and not of the file. Chosen so the loudest designed
# clips stay below full scale.
GAIN = 0.5
MP3_BITRATE = 128
# Every MP3 is mastered to this peak, as released music is: the level of a
# file says little about how loud the music was played, its timbre does. The
# measured levels are those of the raw render.
MASTER_PEAK_DB = -1.0
# Below this a render counts as silent: a rewrite or a sound-font problem.
SILENCE_DB = -70.0

# tags: None, or (title, artist, album) written by lame as an ID3v2 tag.
# loudness: None masters to MASTER_PEAK_DB; a Loudness masters as an album is;
# a Produced masters as a release is.
# font: the General MIDI sound font.
Job = namedtuple("Job", "midi mp3 tags loudness font", defaults=(None, None, None))
Level = namedtuple("Level", "seconds rms_db peak_db")
# Mastering for a set of files heard side by side: every render is brought
# towards reference_db RMS but keeps the share `kept` of its distance from it,
# so music played softly stays softer; the peak never exceeds MASTER_PEAK_DB.
Loudness = namedtuple("Loudness", "reference_db kept")
Result = namedtuple("Result", "job level error")
# Production mastering: the room (sox reverb: reverberance and room scale, %),
# bus compression, then gain through a limiter to the RMS level the music's
# dynamics ask for, as loud as released music when it is played loud. The clip
# is cut at `seconds`, so no silent ring-out follows the music. treble_db
# tilts the spectrum above 3 kHz (sox treble), as playing harder brightens it.
Produced = namedtuple("Produced", "reverb room rms_db seconds treble_db", defaults=(0.0,))
FADE_SECONDS = 0.3
# About 1.7:1 above -30 dB with a soft knee; slow enough to keep the transients.
# Full arrangements sum to more than a melody over chords: the raw render must not clip.
PRODUCED_GAIN = 0.25
LIMIT_PASSES = 4
LEVEL_TOLERANCE_DB = 0.5
BUS_COMPRESSION = ("compand", "0.01,0.25", "6:-70,-70,-30,-30,0,-12", "0", "-90", "0.02")


class RenderError(RuntimeError):
    pass


def check_tools():
    missing = [t for t in ("fluidsynth", "lame", "sox") if shutil.which(t) is None]
    if not os.path.isfile(SOUND_FONT):
        missing.append(SOUND_FONT + " (package fluid-soundfont-gm)")
    if missing:
        raise RenderError("missing: " + ", ".join(missing) + "; run scripts/install-deps.sh")


def render_one(job, keep_wav=False):
    """Renders job.midi to job.mp3 and measures the WAV on the way."""
    wav = os.path.splitext(job.mp3)[0] + ".wav"
    raw = os.path.splitext(job.mp3)[0] + ".raw.wav"
    try:
        gain = PRODUCED_GAIN if isinstance(job.loudness, Produced) else GAIN
        run_tool(["fluidsynth", "-q", "-ni", "-g", str(gain), "-F", raw,
                  "-r", str(SAMPLE_RATE), job.font or SOUND_FONT, job.midi])
        level = measure(raw)
        if level.rms_db < SILENCE_DB:
            raise RenderError("silent render (RMS %.1f dBFS)" % level.rms_db)
        if _master(job, raw, wav, level):
            level = measure(wav)  # a release is known by its master's level
        run_tool(["lame", "--quiet", "-b", str(MP3_BITRATE)] + _tag_args(job.tags) + [wav, job.mp3],
             env=_utf8_env() if job.tags else None)
        return Result(job, level, None)
    except (RenderError, OSError) as e:
        return Result(job, None, str(e))
    finally:
        if os.path.exists(raw):
            os.remove(raw)
        if not keep_wav and os.path.exists(wav):
            os.remove(wav)


def _master(job, raw, wav, level):
    """True when the master's level is not the render's."""
    # -R: the dither sox adds on the way back to 16 bits gets a fixed seed,
    # so one MIDI file always gives the same MP3.
    if job.loudness is None:
        run_tool(["sox", "-R", raw, wav, "gain", "-n", str(MASTER_PEAK_DB)])
    elif isinstance(job.loudness, Produced):
        mix = os.path.splitext(wav)[0] + ".mix.wav"
        try:
            _produced_mix(job.loudness, raw, mix)
            _limit_to(job.loudness.rms_db, mix, wav)
        finally:
            if os.path.exists(mix):
                os.remove(mix)
        return True
    else:
        run_tool(["sox", "-R", raw, wav, "gain", "%.2f" % master_gain_db(level, job.loudness)])
    return False


def _produced_mix(produced, raw, mix):
    run_tool(["sox", "-R", raw, mix, "treble", "%.2f" % produced.treble_db, "3000",
              "reverb", str(produced.reverb), "50", str(produced.room)] + list(BUS_COMPRESSION) +
             ["trim", "0", "%.3f" % produced.seconds,
              "fade", "t", "0", "%.3f" % produced.seconds, str(FADE_SECONDS)])


def _limit_to(rms_db, mix, wav):
    """Gain through sox's limiter until the master is within LEVEL_TOLERANCE_DB
    of rms_db: the limiter takes back part of the gain, more the louder the clip."""
    gain = rms_db - measure(mix).rms_db
    for _ in range(LIMIT_PASSES):
        run_tool(["sox", "-R", mix, wav, "gain", "-l", "%.2f" % gain])
        short = rms_db - measure(wav).rms_db
        if abs(short) <= LEVEL_TOLERANCE_DB:
            return
        gain += short


def master_gain_db(level, loudness):
    """The gain that masters a render of this level by the Loudness rule."""
    target = loudness.reference_db + loudness.kept * (level.rms_db - loudness.reference_db)
    return min(target - level.rms_db, MASTER_PEAK_DB - level.peak_db)


def render_all(jobs, workers, keep_wav=False, progress=None):
    """Results in job order. Each worker runs one child process at a time."""
    with ThreadPoolExecutor(max_workers=workers) as pool:
        results = []
        for result in pool.map(lambda j: render_one(j, keep_wav), jobs):
            results.append(result)
            if progress:
                progress(len(results), len(jobs), result)
        return results


def measure(wav):
    """Length in seconds, RMS and peak level in dBFS of a sound file (sox stats)."""
    out = run_tool(["sox", wav, "-n", "stats"]).stderr
    fields = {}
    for line in out.splitlines():
        parts = line.split()
        for key in ("Pk lev dB", "RMS lev dB", "Length s"):
            if line.startswith(key) and len(parts) > len(key.split()):
                fields[key] = _number(parts[len(key.split())])
    if len(fields) != 3:
        raise RenderError("sox stats gave no levels for " + wav)
    return Level(fields["Length s"], fields["RMS lev dB"], fields["Pk lev dB"])


def _number(text):
    return -math.inf if text == "-inf" else float(text)


def _tag_args(tags):
    if not tags:
        return []
    title, artist, album = tags
    # ID3v2 only, in UTF-16: an ID3v1 tag cannot hold names outside Latin-1.
    return ["--id3v2-only", "--id3v2-utf16", "--tt", title, "--ta", artist, "--tl", album]


def _utf8_env():
    # lame decodes tag arguments in the locale's character set; under the C
    # locale it drops every non-ASCII character.
    return dict(os.environ, LC_ALL="C.UTF-8")


def run_tool(args, env=None):
    proc = subprocess.run(args, capture_output=True, text=True, env=env)
    if proc.returncode != 0:
        tail = (proc.stderr or proc.stdout).strip().splitlines()[-3:]
        raise RenderError("%s failed (exit %d): %s" % (args[0], proc.returncode, " | ".join(tail)))
    return proc
