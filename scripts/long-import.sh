#!/usr/bin/env bash
# A long import: COUNT generated songs (default 500, 20-40 s each, tagged)
# imported in one run through the real window (offscreen) with a real
# Curvewright, both programs' resident memory sampled every 2 s. Prints the
# memory curve every 50 songs, the growth after the first 50, and how late
# the window ever was. Outside CI: it takes several minutes.
#
#   bash scripts/long-import.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-500}
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DAFFECTUNE_BUILD_TESTS=OFF
cmake --build build-release --target bench_import bench_extraction Curvewright
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/music"
# 21 lengths of generated music, 20-40 s, each song a tagged encoding of one.
for s in $(seq 20 40); do
  build-release/bench/bench_extraction --generate "$work/clip-$s.wav" "$s" >/dev/null
done
for i in $(seq 1 "$count"); do
  lame --quiet -b 128 --tt "Long import $i" --ta "Bench" "$work/clip-$((20 + i % 21)).wav" \
    "$work/music/song-$(printf %04d "$i").mp3"
done
rm -f "$work"/clip-*.wav
export QT_QPA_PLATFORM=offscreen PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fakesink
# The library's debug lines would bury the figures.
build-release/bench/bench_import "$work/music" "$(pwd)/build-release/tracker/Curvewright" \
  "$(pwd)/resources" 2>&1 | grep -v '^\[DEBUG\]'
exit "${PIPESTATUS[0]}"
