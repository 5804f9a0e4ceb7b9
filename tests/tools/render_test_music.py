"""Renders the test music the shipped models are checked on: two designed
clips at opposite ends of every arousal cue, with two programs each.

    python3 render_test_music.py OUTDIR

Writes lively_pPROGRAM.mp3 and calm_pPROGRAM.mp3; exits 1 when a render fails.
"""

import os
import sys

sys.path.insert(0, os.environ.get("AFFECTUNE_CORPUS_TOOLS", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "corpus")))

import compose  # noqa: E402
import design  # noqa: E402
import midifile  # noqa: E402
import render  # noqa: E402

PROGRAMS = (0, 48)  # piano, string ensemble


def points():
    # A seed of its own: these clips are not among the training clips.
    base = design.sample_points(1, 424242)[0]._replace(mode="major", harmony="consonant")
    return {
        "lively": base._replace(bpm=168.0, velocity=116, expression=124, register=76, duty=0.3,
                                notes_per_beat=4, percussion="full"),
        "calm": base._replace(bpm=56.0, velocity=44, expression=90, register=52, duty=1.0,
                              notes_per_beat=0.5, percussion="none"),
    }


def main(out):
    os.makedirs(out, exist_ok=True)
    jobs = []
    for name, point in points().items():
        for program in PROGRAMS:
            mid = os.path.join(out, "%s_p%d.mid" % (name, program))
            midifile.write(mid, compose.compose(point, program))
            jobs.append(render.Job(mid, mid[:-4] + ".mp3"))
    failed = [r for r in render.render_all(jobs, workers=4) if r.error]
    for r in failed:
        print("%s: %s" % (r.job.midi, r.error), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
