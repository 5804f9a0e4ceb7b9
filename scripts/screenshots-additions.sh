#!/usr/bin/env bash
# Screenshots of two additions in the real Affectune under Xvfb (display :83,
# or SCREENSHOT_DISPLAY) with the demo library: the tracking seek bar with its
# tooltip while a song plays, and the "Place these next" list beside the
# plane. Written to docs/images/ui/. Needs a build in build/ (or BUILD=dir).
set -euo pipefail
cd "$(dirname "$0")/.."
export PHONON_GST_AUDIOSINK=fake
. scripts/lib/shot-session.sh
shot_begin "${SCREENSHOT_DISPLAY:-83}"
python3 tools/demo/demo_library.py "$work/music" >/dev/null
shot_settings 'playlistN=12
trackingSeekBar=true
placeNext=true'
shot_start
shot_wait_for moodtrack '[0-9]*.txt' 20
sleep 35 # the backlog watchdog's next look re-ranks the list with every song drawn

window=$(shot_window)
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
shot_stop
echo "screenshots in $out: place-next.png tracking-seek-bar.png"
