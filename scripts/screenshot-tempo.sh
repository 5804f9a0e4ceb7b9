#!/usr/bin/env bash
# The screenshot of the song table's BPM column: the real Affectune under
# Xvfb (display :82) with the demo library and the tempo shown, the table
# sorted by BPM and the search "bpm:100-130" typed. Written to
# docs/images/ui/tempo-column.png. Needs a build in build/ (or BUILD=dir).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=$(cd "${BUILD:-build}" && pwd)
out="$top/docs/images/ui"
mkdir -p "$out"

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

python3 tools/demo/demo_library.py "$work/music" >/dev/null

export PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fakesink
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$XDG_CONFIG_HOME/Orvalen"
printf '[Application%%20Definitions]\nmusicFolders=%s\nplaylistN=12\nplaylistThreshold=0.35\nshowTempo=true\n' \
  "$work/music" > "$XDG_CONFIG_HOME/Orvalen/AffectuneSA.conf"

run="$work/run"
mkdir -p "$run/resources/logs" "$run/resources/mer_data/song_data_cache"
cp -r resources/. "$run/resources/"
ln -s "$build/app/Affectune" "$run/Affectune"
ln -s "$build/tracker/Curvewright" "$run/Curvewright"

Xvfb :82 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=:82
(cd "$run" && exec ./Affectune >"$work/app.log" 2>&1) &
app_pid=$!

images() { find "$run/resources/moodtrack" -name '[0-9]*.PNG' | wc -l; }
for _ in $(seq 1 300); do
  [ "$(images)" -ge 20 ] && break
  sleep 1
done
sleep 35 # the backlog watchdog's next look turns the status to "Done."

window=$(xdotool search --name '^Affectune$' | head -1)
# The BPM header (the table's last column), then the search bar above the table.
xdotool mousemove --window "$window" "${BPM_X:-1148}" "${BPM_Y:-74}" click 1
sleep 1
xdotool mousemove --window "$window" "${SEARCH_X:-900}" "${SEARCH_Y:-38}" click 1
sleep 0.5
xdotool type --delay 80 'bpm:100-130'
sleep 2
import -window root "$out/tempo-column.png"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=
