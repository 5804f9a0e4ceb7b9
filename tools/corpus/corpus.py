#!/usr/bin/env python3
"""Builds the training corpora of the factory models (audio and labels).

    python3 tools/corpus/corpus.py vgmidi|generated|isovat|all [options]

Everything goes below the output directory, never into the repository.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import arrange  # noqa: E402
import generated  # noqa: E402
import isovat  # noqa: E402
import manifest  # noqa: E402
import midifile  # noqa: E402
import produced  # noqa: E402
import real  # noqa: E402
import render  # noqa: E402
import vgmidi  # noqa: E402

DEFAULT_OUT = "/tmp/affectune-corpus"
MAX_WORKERS = 6  # the machine is shared


def main(argv=None):
    args = _parser().parse_args(argv)
    repo = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    out = os.path.realpath(args.out)
    if out == repo or out.startswith(repo + os.sep):
        return _fail("the output directory must lie outside the repository: " + out)
    try:
        status = 0
        for corpus in (tuple(BUILDERS) if args.corpus == "all" else (args.corpus,)):
            status |= BUILDERS[corpus](args, os.path.join(out, CORPUS_DIRS[corpus]))
        return status
    except (OSError, ValueError, render.RenderError) as e:
        return _fail(str(e))


def _parser():
    p = argparse.ArgumentParser(description="Render the factory models' training corpora.")
    p.add_argument("corpus", choices=tuple(BUILDERS) + ("all",))
    p.add_argument("--out", default=DEFAULT_OUT, help="output directory (default %(default)s)")
    p.add_argument("--workers", type=_workers, default=MAX_WORKERS,
                   help="parallel renders, 1-%d (default %%(default)s)" % MAX_WORKERS)
    p.add_argument("--vgmidi-dir", default=vgmidi.DEFAULT_DIR)
    p.add_argument("--isovat-dir", default=isovat.DEFAULT_DIR)
    p.add_argument("--programs", type=_programs, default=vgmidi.PROGRAMS,
                   help="General MIDI programs for VGMIDI, comma separated (default %s)"
                   % ",".join(map(str, vgmidi.PROGRAMS)))
    p.add_argument("--limit", type=_positive, help="only the first N VGMIDI phrases (a quick try)")
    p.add_argument("--points", type=_positive, default=generated.DEFAULT_POINTS,
                   help="design points of the generated corpus (default %(default)s)")
    p.add_argument("--seed", type=int, default=generated.DEFAULT_SEED)
    p.add_argument("--produced-points", type=_positive, default=produced.DEFAULT_POINTS,
                   help="design points of the produced corpus (default %(default)s)")
    p.add_argument("--produced-seed", type=int, default=produced.DEFAULT_SEED)
    p.add_argument("--keep-wav", action="store_true", help="keep the WAV beside every MP3")
    return p


def _workers(text):
    n = int(text)
    if not 1 <= n <= MAX_WORKERS:
        raise argparse.ArgumentTypeError("between 1 and %d" % MAX_WORKERS)
    return n


def _positive(text):
    n = int(text)
    if n < 1:
        raise argparse.ArgumentTypeError("at least 1")
    return n


def _programs(text):
    try:
        programs = tuple(int(t) for t in text.split(","))
    except ValueError:
        raise argparse.ArgumentTypeError("comma-separated numbers") from None
    if not programs or not all(0 <= p <= 127 for p in programs):
        raise argparse.ArgumentTypeError("programs lie in 0-127")
    return programs


def _build_vgmidi(args, out):
    render.check_tools()
    start = time.monotonic()
    entries, jobs = vgmidi.prepare(args.vgmidi_dir, out, args.programs, args.limit)
    return _render(args, "vgmidi", out, entries, jobs, start)


def _build_generated(args, out):
    render.check_tools()
    start = time.monotonic()
    entries, jobs = generated.prepare(out, args.points, args.seed)
    return _render(args, "generated", out, entries, jobs, start)


def _check_fonts():
    missing = [f for f in arrange.SOUND_FONTS if not os.path.isfile(f)]
    if missing:
        raise render.RenderError("missing sound fonts: " + ", ".join(missing) +
                                 "; run scripts/install-deps.sh models")


def _build_produced(args, out):
    render.check_tools()
    _check_fonts()
    start = time.monotonic()
    entries, jobs = produced.prepare(out, args.produced_points, args.produced_seed)
    return _render(args, "produced", out, entries, jobs, start, produced.EXTRA_COLUMNS)


def _build_modes(args, out):
    render.check_tools()
    _check_fonts()
    start = time.monotonic()
    entries, jobs = produced.prepare_modes(out)
    return _render(args, "modes", out, entries, jobs, start, produced.EXTRA_COLUMNS)


def _build_isovat(args, out):
    rows, skipped = isovat.build(args.isovat_dir, out)
    print("isovat-dev: %d clips listed for evaluation only in %s" % (
        len(rows), os.path.join(out, isovat.MANIFEST)))
    for name in skipped:
        print("  skipped %s: not named like A-01-L.mp3" % name)
    return 0 if rows else 1


def _build_real(args, out):
    start = time.monotonic()
    rows, failures = real.build(out, args.workers)
    print("real: %d excerpts (plain and intenser) in %.1f s, unlabelled, never for training" % (
        len(rows) // 2, time.monotonic() - start))
    for source, error in failures:
        print("  FAILED %s: %s" % (source, error))
    print("  manifest: " + os.path.join(out, "manifest.csv"))
    return 1 if failures or not rows else 0


def _render(args, name, out, entries, jobs, start, extra_columns=("program",)):
    results = render.render_all(jobs, args.workers, args.keep_wav, _progress(name))
    failures = manifest.write_corpus(out, entries, results, extra_columns)
    print(manifest.summarize(name, results, time.monotonic() - start))
    print("  manifest: " + os.path.join(out, "manifest.csv"))
    return 1 if failures else 0


def _progress(name):
    def report(done, total, result):
        if done % 100 == 0 or done == total:
            print("%s: %d/%d" % (name, done, total), flush=True)
    return report


def _fail(message):
    print("corpus: " + message, file=sys.stderr)
    return 2


BUILDERS = {"vgmidi": _build_vgmidi, "generated": _build_generated, "isovat": _build_isovat,
            "produced": _build_produced, "modes": _build_modes, "real": _build_real}
CORPUS_DIRS = {"vgmidi": "vgmidi", "generated": "generated", "isovat": "isovat-dev",
               "produced": "produced", "modes": "produced-modes", "real": "real"}

if __name__ == "__main__":
    sys.exit(main())
