#!/usr/bin/env bash
# The screenshot of the guarded retraining under Xvfb (display :84): the real
# Affectune imports the demo library; 15 of its songs are placed by a listener
# who hears them otherwise than the factory models do (arousal as the demo's
# own table has it, valence mirrored: a rule the audio follows that the
# models miss), written into the library as the user's drags would store
# them; then File > Retrain Models is answered Yes and the File menu is
# opened over the status bar's verdict. (Placed where the demo was made to
# sound, the songs are placed better by the factory models than by models
# learnt from 15 songs: that retraining is discarded.) Written to
# docs/images/ui/guarded-retrain.png. Needs a build in build/ (or BUILD=dir).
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
printf '[Application%%20Definitions]\nmusicFolders=%s\nplaylistN=12\nplaylistThreshold=0.35\nguardedRetrain=true\n' \
  "$work/music" > "$XDG_CONFIG_HOME/Orvalen/AffectuneSA.conf"

run="$work/run"
mkdir -p "$run/resources/logs" "$run/resources/mer_data/song_data_cache"
cp -r resources/. "$run/resources/"
ln -s "$build/app/Affectune" "$run/Affectune"
ln -s "$build/tracker/Curvewright" "$run/Curvewright"

Xvfb :84 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:84
sleep 1

start_app() {
  (cd "$run" && exec ./Affectune >>"$work/app.log" 2>&1) &
  app_pid=$!
}
stop_app() {
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=
}

start_app
for _ in $(seq 1 300); do
  [ "$(find "$run/resources/mer_data/song_data_cache" -name '*.dat' | wc -l)" -ge 20 ] && break
  sleep 1
done
sleep 3
stop_app

# Bound parameters: the file names come from the demo's table.
python3 - "$run/resources/mood.db" "$work/music/demo-library.csv" <<'PY'
import csv, os, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
folder = os.path.dirname(sys.argv[2])
rows = list(csv.DictReader(open(sys.argv[2], encoding="utf-8")))
for row in rows[:15]:
    path = os.path.join(folder, row["file"])
    for axis, value in ((1, float(row["designed_arousal"])), (2, -float(row["designed_valence"]))):
        db.execute("UPDATE continuous_classification_values SET user_changed_classification_value = ? "
                   "WHERE id_axis = ? AND id_song = (SELECT id_song FROM songs WHERE file_name = ?)",
                   (value, axis, path))
db.commit()
PY

start_app
sleep 8
window=$(xdotool search --name '^Affectune$' | head -1)
xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+f
sleep 0.5
xdotool key Down Down Down Down Return
sleep 1
xdotool key Return
sleep 8
# Opened by the mouse, no entry is highlighted and the verdict stays shown.
xdotool mousemove --window "$window" 18 10 click 1
sleep 1
# The screen cut to the window (the menu lies within it).
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/guarded-retrain.png"
stop_app
grep -h "GuardedRetrain\|guardedReTrain" "$run"/resources/logs/*.txt | tail -3 || true
echo "screenshot: $out/guarded-retrain.png"
