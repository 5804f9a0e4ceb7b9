#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again: apt-get skips what is already there.
#
#   bash scripts/install-deps.sh [models]
#
# "models" adds what rebuilding the factory models needs: more sound fonts, a
# decoder for Opus and Ogg, and the game soundtracks used as real recordings.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qtbase5-dev libqt5sql5-sqlite libqwt-qt5-dev libqt5svg5-dev libqt5opengl5-dev
  libphonon4qt5-dev phonon4qt5-backend-gstreamer gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsvm-dev libmpg123-dev libaubio-dev libtag1-dev libfftw3-dev libsndfile1-dev
  lame ffmpeg xvfb xauth imagemagick xdotool fonts-dejavu-core fonts-wqy-microhei python3
  fluidsynth fluid-soundfont-gm sox locales
  dbus-daemon playerctl
  clang libclang-rt-14-dev
)
if [ "${1:-}" = "models" ]; then
  packages+=(
    ffmpeg musescore-general-soundfont timgm6mb-soundfont
    warzone2100-music hedgewars-data asc-music
  )
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
else
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests read and write the data files under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${as_root[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'de_DE.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  "${as_root[@]}" locale-gen
fi
