#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qtbase5-dev libqt5sql5-sqlite libqwt-qt5-dev libqt5svg5-dev libqt5opengl5-dev
  libphonon4qt5-dev phonon4qt5-backend-gstreamer gstreamer1.0-plugins-good
  libsvm-dev libmpg123-dev libaubio-dev libtag1-dev libfftw3-dev libsndfile1-dev
  lame xvfb xauth imagemagick fonts-dejavu-core python3
  fluidsynth fluid-soundfont-gm sox
)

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
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
