#!/usr/bin/env bash
# Renders the tracking images of four generated songs with the shipped models,
# through the real Curvewright: a calm song, a lively one, and two that change
# mood twice. The images land in OUTDIR (default docs/images/tracking).
#
#   bash scripts/tracking-samples.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
out=$(realpath -m "${1:-docs/images/tracking}")
cmake --build build --target Curvewright >/dev/null

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
python3 -B "$top/tests/tools/render_test_music.py" clips >/dev/null
for c in calm_p0 lively_p0 calm_p48 lively_p48; do
  lame --quiet --decode "clips/$c.mp3" "$c.wav"
done
mkdir -p music resources/mer_data resources/moodtrack resources/logs tmp
cp "$top"/resources/mer_data/*tracking* resources/mer_data/
song() { # NAME PART... : the parts joined, encoded, and the song's length printed
  local name=$1
  shift
  sox "$@" "music/$name.wav"
  lame --quiet -b 192 "music/$name.wav" "music/$name.mp3"
  soxi -D "music/$name.wav"
}
declare -A length
length[calm]=$(song calm calm_p0.wav calm_p48.wav)
length[lively]=$(song lively lively_p0.wav lively_p48.wav)
length[calm-lively-calm]=$(song calm-lively-calm calm_p0.wav lively_p0.wav calm_p0.wav)
length[lively-calm-lively]=$(song lively-calm-lively lively_p48.wav calm_p48.wav lively_p48.wav)

TMPDIR="$work/tmp" "$top/build/tracker/Curvewright" >curvewright.out 2>&1 &
pid=$!
socket="$work/tmp/affectune-$(id -u)/tirpipe"
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
id=0
for name in calm lively calm-lively-calm lively-calm-lively; do
  id=$((id + 1))
  # One message as Qt's data stream writes a QString; the answer is 00 01.
  python3 - "$socket" "$work/music/$name.mp3|${length[$name]}|$id" <<'PY'
import socket, struct, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
text = sys.argv[2].encode("utf-16-be")
s.sendall(struct.pack(">I", len(text)) + text)
assert s.recv(2) == b"\x00\x01"
PY
done
for _ in $(seq 300); do [ -f "resources/moodtrack/$id.PNG" ] && break; sleep 0.1; done
mkdir -p "$out"
id=0
for name in calm lively calm-lively-calm lively-calm-lively; do
  id=$((id + 1))
  cp "resources/moodtrack/$id.PNG" "$out/$name.png"
done
echo "tracking images in $out"
