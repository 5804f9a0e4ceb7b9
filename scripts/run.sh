#!/usr/bin/env bash
# Installs the packages, builds, prepares the working directory run/ and
# starts Affectune in it. Every path of the programs is relative to run/.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

# The shipped tree. What retraining rewrites (the user models and norm.dat),
# the database, the caches and the logs are the user's and stay as an earlier
# run left them; the factory files are refreshed.
mkdir -p run/resources
# File by file: "cp -n" fails on some systems when it skips a file.
(cd resources && find . -type f) | while IFS= read -r f; do
  if [ ! -e "run/resources/$f" ]; then
    mkdir -p "$(dirname "run/resources/$f")"
    cp "resources/$f" "run/resources/$f"
  fi
done
cp -r resources/icons resources/scripts run/resources/
cp resources/moodtrack/default.PNG run/resources/moodtrack/
for f in default_arousal_model.svm default_valence_model.svm norm_tracking.dat arousal_tracking.svm valence_tracking.svm; do
  if [ -f "resources/mer_data/$f" ]; then cp "resources/mer_data/$f" run/resources/mer_data/; fi
done
mkdir -p run/resources/logs run/resources/mer_data/song_data_cache run/resources/moodtrack
ln -sf "$top/build/app/Affectune" run/Affectune
ln -sf "$top/build/tracker/Curvewright" run/Curvewright
# The demo library's generator, which the window offers while the library is empty.
ln -sfn "$top/tools" run/tools

cd run
exec ./Affectune
