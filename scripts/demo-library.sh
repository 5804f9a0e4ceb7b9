#!/usr/bin/env bash
# Writes the demo library (20 composed, tagged MP3s) into the folder given, ./demo-music by default.
exec python3 "$(dirname "$0")/../tools/demo/demo_library.py" "${1:-./demo-music}" "${@:2}"
