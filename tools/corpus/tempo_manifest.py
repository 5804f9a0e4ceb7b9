#!/usr/bin/env python3
"""The designed clips with the tempo they were written at, for the tempo
evaluation (scripts/tempo-eval.sh).

    python3 tools/corpus/tempo_manifest.py GENERATED_DIR OUT.csv [--points N] [--seed S]

GENERATED_DIR is what `corpus.py generated` wrote; --points and --seed must be
the ones it ran with. OUT.csv gets `path,bpm,category` for every rendered clip,
the category naming the clip's drums, which decide how plainly the beat
is heard.
"""

import argparse
import csv
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import design  # noqa: E402
import generated  # noqa: E402
import manifest  # noqa: E402

CATEGORIES = {"none": "designed: no drums", "light": "designed: kick and hi-hat",
              "full": "designed: full kit"}
STEM = re.compile(r"g(\d{4})_p\d{3}\.mp3$")


def rows(clip_paths, points):
    """One row per clip named like g0042_p011.mp3; others are refused."""
    out = []
    for path in clip_paths:
        match = STEM.search(path)
        if not match or int(match.group(1)) >= len(points):
            raise ValueError("not a clip of this design: " + path)
        point = points[int(match.group(1))]
        out.append({"path": path, "bpm": point.bpm, "category": CATEGORIES[point.percussion]})
    return out


def check_design(design_csv, points):
    """The rendered design must be the one sampled here."""
    with open(design_csv, newline="") as f:
        for row in csv.DictReader(f):
            i = int(row["point"])
            if i >= len(points) or abs(float(row["bpm"]) - points[i].bpm) > 1e-6:
                raise ValueError("%s was rendered with other --points or --seed" % design_csv)


def main(argv=None):
    p = argparse.ArgumentParser(description="Tempo manifest of the designed corpus.")
    p.add_argument("generated_dir")
    p.add_argument("out")
    p.add_argument("--points", type=int, default=generated.DEFAULT_POINTS)
    p.add_argument("--seed", type=int, default=generated.DEFAULT_SEED)
    args = p.parse_args(argv)
    try:
        points = design.sample_points(args.points, args.seed)
        check_design(os.path.join(args.generated_dir, "design.csv"), points)
        with open(os.path.join(args.generated_dir, "manifest.csv"), newline="") as f:
            paths = [row["path"] for row in csv.DictReader(f)]
        manifest.write_csv(args.out, ("path", "bpm", "category"), rows(paths, points))
    except (OSError, ValueError, KeyError) as e:
        print("tempo_manifest: %s" % e, file=sys.stderr)
        return 2
    print("tempo_manifest: %d clips in %s" % (len(paths), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
