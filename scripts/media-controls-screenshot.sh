#!/usr/bin/env bash
# The window playing a song of the demo library under Xvfb, started and
# queried through the media controls (playerctl on a private session bus):
# writes docs/images/ui/media-controls.png and prints what playerctl says.
# Needs a build in build/ (or BUILD=dir) and the packages of
# scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${AFFECTUNE_IN_BUS:-}" ]; then
  AFFECTUNE_IN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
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
# A sink the back end does not know: its own fakesink, in real time.
export PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fake
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$XDG_CONFIG_HOME/Orvalen"
printf '[Application%%20Definitions]\nmusicFolders=%s\nmediaControls=true\n' \
  "$work/music" > "$XDG_CONFIG_HOME/Orvalen/AffectuneSA.conf"
run="$work/run"
mkdir -p "$run/resources/logs" "$run/resources/mer_data/song_data_cache"
cp -r resources/. "$run/resources/"
ln -s "$build/app/Affectune" "$run/Affectune"
ln -s "$build/tracker/Curvewright" "$run/Curvewright"

Xvfb :85 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=:85
(cd "$run" && exec ./Affectune >"$work/app.log" 2>&1) &
app_pid=$!
images() { find "$run/resources/moodtrack" -name '[0-9]*.PNG' | wc -l; }
for _ in $(seq 1 300); do
  [ "$(images)" -ge 20 ] && break
  sleep 1
done
playerctl -p affectune play
sleep 1
playerctl -p affectune next
sleep 3
echo '$ playerctl -p affectune status'
playerctl -p affectune status
echo '$ playerctl -p affectune metadata'
playerctl -p affectune metadata
import -window root "$out/media-controls.png"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=
