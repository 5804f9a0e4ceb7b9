#!/usr/bin/env bash
# The screenshot of the format switch: the real Affectune under Xvfb (display
# :81, or SCREENSHOT_DISPLAY) with a library of MP3, FLAC, Ogg Vorbis, Opus
# and WAV files and the switch on, once every song is analysed and drawn.
# Written to docs/images/ui/mixed-formats.png. Needs a build in build/ (or
# BUILD=dir) with the targets Affectune, Curvewright and mixed_library.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/shot-session.sh
shot_begin "${SCREENSHOT_DISPLAY:-81}"
"$build/tests/app/mixed_library" "$work/music"
songs=$(find "$work/music" -type f | wc -l)
shot_settings 'playlistN=12
moreFormats=true'
shot_start
shot_wait_for moodtrack '[0-9]*.PNG' "$songs"
sleep 35 # the backlog watchdog's next look turns the status to "Done."
# The window alone: it takes 95 % of the screen, the rest would stay black.
import -window "$(shot_window)" "$out/mixed-formats.png"
shot_stop
echo "screenshot: $out/mixed-formats.png"
