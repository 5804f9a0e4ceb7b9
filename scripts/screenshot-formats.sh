#!/usr/bin/env bash
# The screenshot of the format switch: the real Affectune under Xvfb with a
# library of MP3, FLAC, Ogg Vorbis, Opus and WAV files and the switch on,
# once every song is analysed and drawn. Written to
# docs/images/ui/mixed-formats.png. Needs a build in build/ (or BUILD=dir)
# with the targets Affectune, Curvewright and mixed_library.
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

"$build/tests/app/mixed_library" "$work/music"
songs=$(find "$work/music" -type f | wc -l)

export PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fakesink
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$XDG_CONFIG_HOME/Orvalen"
printf '[Application%%20Definitions]\nmusicFolders=%s\nplaylistN=12\nplaylistThreshold=0.35\nmoreFormats=true\n' \
  "$work/music" > "$XDG_CONFIG_HOME/Orvalen/AffectuneSA.conf"

run="$work/run"
mkdir -p "$run/resources/logs" "$run/resources/mer_data/song_data_cache"
cp -r resources/. "$run/resources/"
ln -s "$build/app/Affectune" "$run/Affectune"
ln -s "$build/tracker/Curvewright" "$run/Curvewright"

display=${SCREENSHOT_DISPLAY:-81}
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=":$display"
(cd "$run" && exec ./Affectune >"$work/app.log" 2>&1) &
app_pid=$!

images() { find "$run/resources/moodtrack" -name '[0-9]*.PNG' | wc -l; }
for _ in $(seq 1 300); do
  [ "$(images)" -ge "$songs" ] && break
  sleep 1
done
echo "songs: $songs, tracking images drawn: $(images)"
sleep 35 # the backlog watchdog's next look turns the status to "Done."
# The window alone: it takes 95 % of the screen, the rest would stay black.
import -window "$(xdotool search --name '^Affectune$' | head -1)" "$out/mixed-formats.png"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=
echo "screenshot: $out/mixed-formats.png"
