#!/usr/bin/env bash
# Screenshots of two additions in the real Affectune under Xvfb with the demo
# library: the tracking seek bar with its tooltip while a song plays, and the
# "Place these next" list beside the plane. Written to docs/images/ui/.
# Needs a build in build/ (or BUILD=dir), Xvfb, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=$(cd "${BUILD:-build}" && pwd)
out="$top/docs/images/ui"
display=${SCREENSHOT_DISPLAY:-83}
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

# "fake" plays in real time (fakesink would race through every song).
export PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fake
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$XDG_CONFIG_HOME/Orvalen"
printf '[Application%%20Definitions]\nmusicFolders=%s\nplaylistN=12\nplaylistThreshold=0.35\ntrackingSeekBar=true\nplaceNext=true\n' \
  "$work/music" >"$XDG_CONFIG_HOME/Orvalen/AffectuneSA.conf"

run="$work/run"
mkdir -p "$run/resources/logs" "$run/resources/mer_data/song_data_cache"
cp -r resources/. "$run/resources/"
ln -s "$build/app/Affectune" "$run/Affectune"
ln -s "$build/tracker/Curvewright" "$run/Curvewright"

Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=":$display"
(cd "$run" && exec ./Affectune >"$work/app.log" 2>&1) &
app_pid=$!

stretches() { find "$run/resources/moodtrack" -name '[0-9]*.txt' | wc -l; }
for _ in $(seq 1 300); do
  [ "$(stretches)" -ge 20 ] && break
  sleep 1
done
echo "stretch files written: $(stretches)"
sleep 35 # the backlog watchdog's next look re-ranks the list with every song drawn

window=$(xdotool search --name '^Affectune$' | head -1)
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 800
# Tooltips show in the active window only; without a window manager, focus makes it so.
xdotool windowfocus "$window" || true
sleep 2
import -window root "$out/place-next.png"

# Play a song of the table, click the middle of its seek bar, then rest the
# mouse there for the tooltip.
xdotool mousemove --window "$window" 520 134 click --repeat 2 --delay 80 1
sleep 4
xdotool mousemove --window "$window" 735 708 click 1
sleep 2
xdotool mousemove --window "$window" 760 710
sleep 3
import -window root "$out/tracking-seek-bar.png"

kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=
echo "screenshots in $out: place-next.png tracking-seek-bar.png"
