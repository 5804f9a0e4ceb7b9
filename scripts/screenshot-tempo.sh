#!/usr/bin/env bash
# The screenshot of the song table's BPM column: the real Affectune under
# Xvfb (display :82) with the demo library and the tempo shown, the table
# sorted by BPM and the search "bpm:100-130" typed. Written to
# docs/images/ui/tempo-column.png. Needs a build in build/ (or BUILD=dir).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/shot-session.sh
shot_begin 82
python3 tools/demo/demo_library.py "$work/music" >/dev/null
shot_settings 'playlistN=12
showTempo=true'
shot_start
shot_wait_for moodtrack '[0-9]*.PNG' 20
sleep 35 # the backlog watchdog's next look turns the status to "Done."

window=$(shot_window)
# The BPM header (the table's last column), then the search bar above the table.
xdotool mousemove --window "$window" "${BPM_X:-1148}" "${BPM_Y:-74}" click 1
sleep 1
xdotool mousemove --window "$window" "${SEARCH_X:-900}" "${SEARCH_Y:-38}" click 1
sleep 0.5
xdotool type --delay 80 'bpm:100-130'
sleep 2
import -window root "$out/tempo-column.png"
shot_stop
