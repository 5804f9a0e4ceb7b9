#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed launcher
# as a new user would, with a data directory of its own: it must prepare that
# directory, run both programs there and end them cleanly on SIGTERM.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'kill $app 2>/dev/null || true; rm -rf "$work"' EXIT
app=

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/affectune libexec/affectune/Affectune libexec/affectune/Curvewright \
         share/applications/affectune.desktop share/icons/hicolor/scalable/apps/affectune.svg \
         share/affectune/resources/mer_data/default_arousal_model.svm \
         share/affectune/tools/demo/demo_library.py; do
  [ -e "$work/prefix/$f" ] || fail "not installed: $f"
done
ls "$work/prefix"/lib*/libsentio.so* >/dev/null 2>&1 || ls "$work/prefix"/lib/*/libsentio.so* >/dev/null \
  || fail "libsentio not installed"
grep -q '^Exec=affectune$' "$work/prefix/share/applications/affectune.desktop" || fail "desktop entry"

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" HOME="$work/home"
export QT_QPA_PLATFORM=offscreen PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fakesink
mkdir -p "$TMPDIR" "$HOME"
data="$XDG_DATA_HOME/Affectune"

"$work/prefix/bin/affectune" >"$work/app.out" 2>&1 &
app=$!
for _ in $(seq 1 100); do
  if ls "$data"/resources/logs/tracking/*.txt >/dev/null 2>&1 && [ -f "$data/resources/mood.db" ]; then
    break
  fi
  sleep 0.2
done
ls "$data"/resources/logs/*.txt >/dev/null 2>&1 || fail "no log of Affectune in $data"
ls "$data"/resources/logs/tracking/*.txt >/dev/null 2>&1 || fail "Curvewright did not start in $data"
cmp -s "$data/resources/mer_data/arousal_model.svm" "$data/resources/mer_data/default_arousal_model.svm" \
  || fail "the user models are not the factory ones"
[ -x "$data/Curvewright" ] && [ -e "$data/tools/demo/demo_library.py" ] || fail "programs not beside the data"
grep -q 'Program started' "$data"/resources/logs/*.txt || fail "no start banner"

kill -TERM "$app"
wait "$app" || fail "Affectune did not end cleanly (status $?)"
app=
for pid in $(pgrep -x Curvewright || true); do
  [ "$(readlink -f /proc/$pid/cwd)" = "$(readlink -f "$data")" ] && fail "Curvewright left running"
done

# A second start keeps what the user made and refreshes the factory files.
echo "user" >> "$data/resources/mer_data/arousal_model.svm"
echo "damaged" > "$data/resources/mer_data/default_arousal_model.svm"
QT_QPA_PLATFORM=offscreen timeout 20 "$work/prefix/bin/affectune" >/dev/null 2>&1 &
app=$!
sleep 3
kill -TERM "$app"; wait "$app" || true
app=
tail -1 "$data/resources/mer_data/arousal_model.svm" | grep -qx user || fail "the user model was replaced"
cmp -s "$data/resources/mer_data/default_arousal_model.svm" \
  "$work/prefix/share/affectune/resources/mer_data/default_arousal_model.svm" || fail "factory model not refreshed"
echo "PASS: installed, prepared $data, ran and stopped cleanly"
