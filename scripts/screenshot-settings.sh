#!/usr/bin/env bash
# The screenshot of the settings window's "More" tab under Xvfb (display :86):
# the real Affectune on an empty library, File > Settings opened from the
# keyboard and the tab chosen, with three of the switches on. Written to
# docs/images/ui/settings-more.png. Needs a build in build/ (or BUILD=dir).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/shot-session.sh
shot_begin 86
shot_settings 'moreFormats=true
showTempo=true
trackingSeekBar=true'
shot_start
sleep 4
window=$(shot_window)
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
import -window root "$out/settings-more.png"
echo "docs/images/ui/settings-more.png"
