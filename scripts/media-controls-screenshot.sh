#!/usr/bin/env bash
# The window playing a song of the demo library under Xvfb (display :85),
# started and queried through the media controls (playerctl on a private
# session bus): writes docs/images/ui/media-controls.png and prints what
# playerctl says. Needs a build in build/ (or BUILD=dir) and the packages of
# scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${AFFECTUNE_IN_BUS:-}" ]; then
  AFFECTUNE_IN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
export PHONON_GST_AUDIOSINK=fake
. scripts/lib/shot-session.sh
shot_begin 85
python3 tools/demo/demo_library.py "$work/music" >/dev/null
shot_settings 'mediaControls=true'
shot_start
shot_wait_for moodtrack '[0-9]*.PNG' 20
playerctl -p affectune play
sleep 1
playerctl -p affectune next
sleep 3
echo '$ playerctl -p affectune status'
playerctl -p affectune status
echo '$ playerctl -p affectune metadata'
playerctl -p affectune metadata
import -window root "$out/media-controls.png"
shot_stop
