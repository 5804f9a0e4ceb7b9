#!/usr/bin/env bash
# Regenerates every shipped model and normalization table: installs the sound
# fonts and the game soundtracks it uses, renders the training corpora and the
# evaluation sets (outside the repository), builds build_models, evaluates
# the recipes, trains the chosen ones and writes docs/models.md.
#
#   bash tools/modelbuilder/build_models.sh [--no-render] [--fresh]
#
# --no-render keeps the corpus an earlier run rendered (the renders take most
# of the time); --fresh re-extracts every feature record, as a change to the
# analysis needs (the cache knows a clip by its file, not by the code that read it).
# CORPUS_DIR (default /tmp/affectune-corpus) and WORK_DIR (default
# /tmp/affectune-models) say where the audio and the feature cache go.
set -euo pipefail
cd "$(dirname "$0")/../.."
corpus=${CORPUS_DIR:-/tmp/affectune-corpus}
work=${WORK_DIR:-/tmp/affectune-models}

render=1
if [ "${1:-}" = "--no-render" ]; then
  render=0
  shift
fi

bash scripts/install-deps.sh models
if [ "$render" = 1 ]; then
  python3 tools/corpus/corpus.py all --out "$corpus"
fi
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DAFFECTUNE_BUILD_TESTS=OFF
cmake --build build-release --target build_models
mkdir -p docs
build-release/tools/modelbuilder/build_models \
  --train "$corpus/vgmidi/manifest.csv" \
  --train "$corpus/generated/manifest.csv" \
  --train "$corpus/produced/manifest.csv" \
  --evaluate "$corpus/isovat-dev/manifest-evaluation-only.csv" \
  --real "$corpus/real/manifest.csv" \
  --modes "$corpus/produced-modes/manifest.csv" \
  --resources resources --report docs/models.md --work "$work" "$@"
