#!/usr/bin/env bash
# Screenshots of the real Affectune under Xvfb with the demo library, as a new
# user sees it: the window after the import, a path drawn on the plane and its
# playlist, a mood-tracking window, and the window on a screen of twice the
# pixel density. Written to docs/images/ui/. Needs a build in build/ (or
# BUILD=dir) and the packages of scripts/install-deps.sh.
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
printf '[Application%%20Definitions]\nmusicFolders=%s\nplaylistN=12\nplaylistThreshold=0.35\n' \
  "$work/music" > "$XDG_CONFIG_HOME/Orvalen/AffectuneSA.conf"

# One working directory, as scripts/run.sh prepares it.
run="$work/run"
mkdir -p "$run/resources/logs" "$run/resources/mer_data/song_data_cache"
cp -r resources/. "$run/resources/"
ln -s "$build/app/Affectune" "$run/Affectune"
ln -s "$build/tracker/Curvewright" "$run/Curvewright"

# start_app DISPLAY_NUMBER SCREEN [scale]: Xvfb and Affectune on it.
start_app() {
  Xvfb ":$1" -screen 0 "$2" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  (cd "$run" && DISPLAY=":$1" QT_SCALE_FACTOR="${3:-1}" exec ./Affectune >"$work/app.log" 2>&1) &
  app_pid=$!
  export DISPLAY=":$1"
}

stop_app() {
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

images() { find "$run/resources/moodtrack" -name '[0-9]*.PNG' | wc -l; }

start_app 71 1280x800x24
for _ in $(seq 1 300); do
  [ "$(images)" -ge 20 ] && break
  sleep 1
done
echo "tracking images drawn: $(images)"
sleep 35 # the backlog watchdog's next look turns the status to "Done."
import -window root "$out/main-window.png"

# A path across the plane, from calm and dark up to lively and bright.
window=$(xdotool search --name '^Affectune$' | head -1)
xdotool mousemove --window "$window" 120 560 mousedown 1
for step in $(seq 1 20); do
  xdotool mousemove --window "$window" $((120 + step * 11)) $((560 - step * 22))
  sleep 0.05
done
xdotool mouseup 1
sleep 2
import -window root "$out/path-playlist.png"

# The mood-tracking image of the first song in the table, from its context menu.
xdotool mousemove --window "$window" 600 94 click 1 click 3
sleep 1
xdotool key Down Down Return
sleep 2
import -window root "$out/mood-tracking.png"
stop_app

start_app 72 2560x1600x24 2
sleep 15
import -window root "$out/main-window@2x.png"
stop_app
echo "screenshots in $out:"
ls -1 "$out"
