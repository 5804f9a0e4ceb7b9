#!/usr/bin/env bash
# Installs the packages, builds, prepares the working directory run/ and
# starts Affectune in it. Every path of the programs is relative to run/.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

# The shipped tree, without touching what an earlier run left there
# (the database, caches, logs and retrained models are the user's).
mkdir -p run/resources
cp -rn resources/. run/resources/
mkdir -p run/resources/logs run/resources/mer_data/song_data_cache run/resources/moodtrack
ln -sf "$top/build/app/Affectune" run/Affectune

cd run
exec ./Affectune
