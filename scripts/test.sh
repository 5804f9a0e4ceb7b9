#!/usr/bin/env bash
# Installs the packages, builds and runs every test with CTest, headless:
# first the normal build, then the AddressSanitizer + UBSan build, then a short
# round of every fuzz target (scripts/fuzz.sh, 20 s each).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export PHONON_BACKEND=phonon_gstreamer
export PHONON_GST_AUDIOSINK=fakesink
XDG_RUNTIME_DIR=$(mktemp -d)
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_RUNTIME_DIR XDG_CONFIG_HOME
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"' EXIT

jobs=$(nproc)

build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DAFFECTUNE_SANITIZE=ON

# ThreadSanitizer on the tests of the threads it can see through: the database
# used from the worker and the GUI threads, the task buffer shared by threads
# and processes, and Curvewright's job server thread. Debian's QtCore is not
# built for it, so Qt's queued calls between threads (the worker's hand-over)
# show up as false races and stay out of this run.
tsan_tests=(tst_musicdbthreads tst_taskbuffer tst_curvewright)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAFFECTUNE_TSAN=ON
cmake --build build-tsan -j "$jobs" --target "${tsan_tests[@]}" Curvewright
ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$"

# Each parser of outside input gets a short libFuzzer round from its seeds; the
# long runs are scripts/fuzz.sh's default (600 s per target).
AFFECTUNE_FUZZ_JOBS=$jobs bash scripts/fuzz.sh "${AFFECTUNE_CI_FUZZ_SECONDS:-20}"
