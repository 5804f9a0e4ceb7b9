#!/usr/bin/env bash
# The screenshot of the settings window's "More" tab under Xvfb (display :86):
# the real Affectune on an empty library, File > Settings opened from the
# keyboard and the tab chosen, with three of the switches on. Written to
# docs/images/ui/settings-more.png. Needs a build in build/ (or BUILD=dir).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=$(cd "${BUILD:-build}" && pwd)
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  sleep 1
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$XDG_CONFIG_HOME/Orvalen" "$work/music"
printf '[Application%%20Definitions]\nmusicFolders=%s\nmoreFormats=true\nshowTempo=true\ntrackingSeekBar=true\n' \
  "$work/music" >"$XDG_CONFIG_HOME/Orvalen/AffectuneSA.conf"
run="$work/run"
mkdir -p "$run/resources/logs"
cp -r resources/. "$run/resources/"
ln -s "$build/app/Affectune" "$run/Affectune"
ln -s "$build/tracker/Curvewright" "$run/Curvewright"

Xvfb :86 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:86
sleep 1
(cd "$run" && exec ./Affectune >>"$work/app.log" 2>&1) &
app_pid=$!
sleep 4
window=$(xdotool search --name '^Affectune$' | head -1)
xdotool windowfocus --sync "$window"
# File > Settings: two entries below the first, which the menu opens on.
xdotool key --window "$window" alt+f
sleep 1
xdotool key Down Down Return
sleep 2
settings=$(xdotool search --name '^Definitions$' | head -1)
xdotool windowmove "$settings" 420 200
xdotool windowfocus --sync "$settings"
xdotool mousemove --window "$settings" 116 25 click 1
sleep 1
import -window root "$top/docs/images/ui/settings-more.png"
echo "docs/images/ui/settings-more.png"
