#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each in turn, one process at a time,
# from its seeds in tests/fuzz/corpus/<target>/.
#
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# SECONDS_PER_TARGET defaults to 600; TARGETs (e.g. fuzz_songdata) default to
# all. The inputs each run finds are kept in build-fuzz/fuzz-corpus/<target>/
# (the committed seeds are only read), a crashing input in
# build-fuzz/fuzz-artifacts/<target>/, the whole output in
# build-fuzz/fuzz-logs/<target>.log. Exits non-zero when a target crashed.
set -euo pipefail

# Audio files need room for a few frames; text inputs stay at libFuzzer's 4 KB.
max_len() {
  case $1 in
  fuzz_mpg123source | fuzz_sndfilesource | fuzz_mp3decoder | fuzz_sndfiledecoder) echo 32768 ;;
  *) echo 4096 ;;
  esac
}

# The last status line's "name: value" figure, e.g. figure cov LINE.
figure() {
  sed -n "s/.* $1: \([0-9]*\).*/\1/p" <<<"$2"
}

# The whole script is read before it runs (main at the end), so editing it
# during a long run cannot derail the run.
main() {
  cd "$(dirname "$0")/.."
  root=$PWD

  seconds=${1:-600}
  shift || true
  case $seconds in
  '' | *[!0-9]*)
    echo "fuzz.sh: SECONDS_PER_TARGET must be a whole number, not '$seconds'" >&2
    exit 2
    ;;
  esac

  all=(fuzz_songdata fuzz_normtable fuzz_trackingjob fuzz_trackingsummary fuzz_tirpipe fuzz_taskbuffer
    fuzz_mpg123source fuzz_sndfilesource fuzz_mp3decoder fuzz_sndfiledecoder)
  targets=("$@")
  [ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

  build=${AFFECTUNE_FUZZ_BUILD:-$root/build-fuzz}
  mkdir -p "$build"
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DAFFECTUNE_FUZZ=ON -DAFFECTUNE_BUILD_TESTS=OFF >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
  cmake --build "$build" --target "${targets[@]}" -j "${AFFECTUNE_FUZZ_JOBS:-2}"

  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  # The leaks the system's own libraries have, as the sanitizer build's tests see them.
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  mkdir -p "$build/fuzz-logs"
  summary=()
  crashed=0
  for t in "${targets[@]}"; do
    seeds=$root/tests/fuzz/corpus/$t
    work=$build/fuzz-corpus/$t
    artifacts=$build/fuzz-artifacts/$t
    log=$build/fuzz-logs/$t.log
    mkdir -p "$work" "$artifacts"
    touch "$artifacts/.started"
    echo "fuzz.sh: $t for $seconds s"
    status=0
    # The targets' own messages (decoder warnings, debug lines) are closed off;
    # libFuzzer and the sanitizers still report.
    timeout --kill-after=30 $((seconds + 300)) \
      "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -max_len="$(max_len "$t")" -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$work" "$seeds" >"$log" 2>&1 || status=$?
    last=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1 || true)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
    finding="no crash"
    # Only this run's inputs count; older ones may still lie beside them.
    found=$(find "$artifacts" -newer "$artifacts/.started" -type f \
      \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | head -n 1)
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
      finding="CRASH (exit $status): ${found:-no input saved}, see $log"
      crashed=$((crashed + 1))
      grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -n 5 || true
    fi
    line=$(printf '%-20s execs %-10s exec/s %-7s cov %-6s ft %-7s %s' "$t" "${runs:-?}" \
      "${speed:-?}" "$(figure cov "$last")" "$(figure ft "$last")" "$finding")
    echo "$line"
    summary+=("$line")
  done

  echo "fuzz.sh: $seconds s per target"
  printf '%s\n' "${summary[@]}"
  echo "fuzz: $((${#targets[@]} - crashed)) passed, $crashed failed"
  [ "$crashed" -eq 0 ]
}

main "$@"
exit
