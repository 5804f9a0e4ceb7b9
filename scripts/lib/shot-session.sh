# Sourced by the screenshot scripts: the real Affectune and Curvewright from a
# build, in a working folder of their own, under Xvfb.
#
#   shot_begin DISPLAY       top, build (BUILD or build/), out, work, run; Xvfb
#   shot_settings LINES      the settings file: musicFolders=$work/music + LINES
#   shot_start / shot_stop   Affectune started in $run / closed as a user would
#   shot_wait_for DIR GLOB N waits (at most 300 s) for N files GLOB in resources/DIR
#   shot_window              the main window's id
# The caller writes its music into $work/music and chooses PHONON_GST_AUDIOSINK
# ("fake" plays in real time, fakesink as fast as it can).

shot_cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  # Curvewright may still write its last file.
  sleep 1
  rm -rf "$work"
}

shot_begin() {
  top=$(pwd)
  build=$(cd "${BUILD:-build}" && pwd)
  out="$top/docs/images/ui"
  mkdir -p "$out"
  work=$(mktemp -d)
  app_pid=
  xvfb_pid=
  trap shot_cleanup EXIT
  export PHONON_BACKEND=phonon_gstreamer
  export PHONON_GST_AUDIOSINK=${PHONON_GST_AUDIOSINK:-fakesink}
  export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
  mkdir -p "$TMPDIR" "$XDG_CONFIG_HOME/Orvalen" "$work/music"
  run="$work/run"
  mkdir -p "$run/resources/logs" "$run/resources/mer_data/song_data_cache"
  cp -r resources/. "$run/resources/"
  ln -s "$build/app/Affectune" "$run/Affectune"
  ln -s "$build/tracker/Curvewright" "$run/Curvewright"
  Xvfb ":$1" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$1"
  sleep 1
}

shot_settings() {
  printf '[Application%%20Definitions]\nmusicFolders=%s\n%s\n' "$work/music" "$1" \
    >"$XDG_CONFIG_HOME/Orvalen/AffectuneSA.conf"
}

shot_start() {
  (cd "$run" && exec ./Affectune >>"$work/app.log" 2>&1) &
  app_pid=$!
}

shot_stop() {
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=
}

shot_wait_for() {
  local n
  for _ in $(seq 1 300); do
    n=$(find "$run/resources/$1" -name "$2" 2>/dev/null | wc -l)
    [ "$n" -ge "$3" ] && return 0
    sleep 1
  done
  echo "only $n of $3 files $2 in resources/$1 after 300 s" >&2
}

shot_window() {
  xdotool search --name '^Affectune$' | head -1
}
