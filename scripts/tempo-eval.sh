#!/usr/bin/env bash
# Tempo accuracy of libsentio beside aubio on the same files: the generated
# pieces of bench_tempo_eval, then the designed corpus clips, whose tempo the
# corpus tools know.
#
#   bash scripts/tempo-eval.sh                  renders the designed corpus into a
#                                               temporary folder first (about a minute)
#   bash scripts/tempo-eval.sh --corpus DIR     uses DIR, the output of
#                                               `corpus.py generated --out DIR` (default design)
#   bash scripts/tempo-eval.sh --no-corpus      generated pieces only
#   ... --manifest FILE                         more files, lines `path,bpm,category`
#   ... --misses                                lists every clip libsentio reads wrong
#
# BUILD_DIR (default build) is configured if needed; only the bench is built.
set -euo pipefail
cd "$(dirname "$0")/.."

corpus=render
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --corpus) corpus=$2; shift 2 ;;
    --no-corpus) corpus=; shift ;;
    --manifest) args+=(--manifest "$2"); shift 2 ;;
    --misses) args+=(--misses); shift ;;
    *) echo "usage: $0 [--corpus DIR | --no-corpus] [--manifest FILE]... [--misses]" >&2; exit 2 ;;
  esac
done

build=${BUILD_DIR:-build}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8 # the machine is shared
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs" --target bench_tempo_eval

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$corpus" = render ]; then
  # Exit status 1: some clips failed to render and are left out of the manifest.
  python3 tools/corpus/corpus.py generated --out "$work" >/dev/null || [ $? -eq 1 ]
  corpus=$work
fi
if [ -n "$corpus" ]; then
  python3 tools/corpus/tempo_manifest.py "$corpus/generated" "$work/tempo.csv"
  args+=(--manifest "$work/tempo.csv")
fi
"$build/tests/moodlib/tempo/bench_tempo_eval" "${args[@]}"
