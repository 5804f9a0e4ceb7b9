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
for i in $(seq 1 "$count"); do
  seconds=$((20 + i % 21))
  build-release/bench/bench_extraction --generate "$work/song.wav" "$seconds" >/dev/null
  lame --quiet -b 128 --tt "Long import $i" --ta "Bench" "$work/song.wav" "$work/music/song-$(printf %04d "$i").mp3"
done
rm -f "$work/song.wav"
export QT_QPA_PLATFORM=offscreen PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fakesink
build-release/bench/bench_import "$work/music" build-release/tracker/Curvewright "$(pwd)/resources"
