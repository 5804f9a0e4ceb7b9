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
. scripts/lib/shot-session.sh
shot_begin 84
python3 tools/demo/demo_library.py "$work/music" >/dev/null
shot_settings 'playlistN=12
guardedRetrain=true'

shot_start
shot_wait_for mer_data/song_data_cache '*.dat' 20
sleep 3
shot_stop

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

shot_start
sleep 8
window=$(shot_window)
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
shot_stop
grep -h "GuardedRetrain\|guardedReTrain" "$run"/resources/logs/*.txt | tail -3 || true
echo "screenshot: $out/guarded-retrain.png"
