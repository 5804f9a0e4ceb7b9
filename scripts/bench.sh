#!/usr/bin/env bash
# Builds the Release configuration and runs the benchmarks on generated songs
# of 3 and 10 minutes (44.1 kHz MP3s encoded by lame): the feature extraction
# and a whole tracking job, each against a plain decode; then the import of
# 50 one-minute songs through the application with Curvewright beside it.
# and a whole tracking job, each against a plain decode; then the song table
# with a library of 10,000 songs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DAFFECTUNE_BUILD_TESTS=OFF
cmake --build build-release -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench=$(pwd)/build-release/bench/bench_extraction
tracking=$(pwd)/build-release/bench/bench_tracking
import=$(pwd)/build-release/bench/bench_import
curvewright=$(pwd)/build-release/tracker/Curvewright
resources=$(pwd)/resources
widgets=$(pwd)/build-release/bench/bench_widgets
retrain=$(pwd)/build-release/bench/bench_retrain
models=$(pwd)/resources/mer_data
cd "$work"
for minutes in 3 10; do
  "$bench" --generate song.wav $((minutes * 60))
  lame --quiet -b 192 song.wav "song-${minutes}min.mp3"
  rm song.wav
done
"$bench" song-3min.mp3 3
echo "peak memory per mode, 10-minute song:"
for mode in decode whole windowed; do
  "$bench" --mode "$mode" song-10min.mp3
done

echo
echo "tracking job (Curvewright), 3-minute song:"
mkdir -p resources/mer_data
cp "$models"/*tracking* resources/mer_data/
"$tracking" song-3min.mp3 3
echo "peak memory of one tracking job, 10-minute song:"
"$tracking" --job song-10min.mp3

echo
echo "import of 50 one-minute songs, to the last tracking image:"
"$bench" --generate minute.wav 60
mkdir -p import
for i in $(seq -w 1 50); do
  lame --quiet -b 192 --tt "Song $i" --ta "Bench" minute.wav "import/song-$i.mp3"
done
rm minute.wav
"$import" import "$curvewright" "$resources"

echo
echo "song table (Affectune), 10,000 songs: refill and search keystrokes:"
QT_QPA_PLATFORM=offscreen "$widgets" 10000

echo
echo "guarded retraining, 20, 100 and 500 songs placed by hand:"
"$retrain" 20 100 500
