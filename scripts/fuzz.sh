#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs them.
#
#   bash scripts/fuzz.sh NAME SECONDS   builds fuzz_NAME and runs it for SECONDS
#   bash scripts/fuzz.sh --all SECONDS  builds every target in one build, runs each for
#                                       SECONDS (ZEL_FUZZ_JOBS at once, default half the
#                                       cores) and prints each one's executions (CI)
#
# A target's corpus is kept in build-fuzz/corpus/NAME; seeds come from fuzz/corpus/NAME
# when present. A crash, a sanitizer report or an input that runs 60 s ends the run with an
# error and leaves the input in build-fuzz/crashes/NAME/ (its log names it). A target that
# does not build ends the script with an error and the build's messages.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

usage() {
  echo "usage: bash scripts/fuzz.sh NAME SECONDS, or --all SECONDS; NAME one of:" >&2
  for f in "$root"/fuzz/*.cpp; do basename "$f" .cpp; done >&2
  exit 2
}

# Installs what the build needs and builds the given fuzz_* targets; when the build fails,
# shows its messages and ends the script.
build_targets() {
  bash "$root/scripts/setup.sh"
  if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-dev 2>/dev/null | grep -q 'install ok installed'; then
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends clang libclang-rt-dev
  fi
  mkdir -p "$build"
  local log="$build/build.log"
  if ! { CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_FUZZ=ON &&
         cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "$@" -- -k 0; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "fuzz: the build failed (its messages above, also in $log)" >&2
    exit 1
  fi
}

# Runs fuzz_NAME for SECONDS on its corpus; its status is the fuzzer's (0: no finding).
run_target() {
  local name="$1" seconds="$2"
  local corpus="$build/corpus/$name" crashes="$build/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  local seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}"
}

# Runs every target for SECONDS, some at once, each into its own log; then shows, target
# after target, its executions and coverage, or, for one that failed, its log without the
# progress lines. Fails when any target failed.
run_all() {
  local seconds="$1"
  shift
  local jobs="${ZEL_FUZZ_JOBS:-$(($(nproc) / 2))}"
  [ "$jobs" -ge 1 ] || jobs=1
  local logs="$build/logs"
  rm -rf "$logs"
  mkdir -p "$logs"
  local name
  for name in "$@"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    (
      set +e
      run_target "$name" "$seconds" >"$logs/$name.log" 2>&1
      echo $? >"$logs/$name.status"
    ) &
  done
  wait
  local failed=()
  for name in "$@"; do
    local status
    status="$(cat "$logs/$name.status")"
    if [ "$status" -eq 0 ]; then
      echo "== fuzz $name: no finding in $seconds s"
      grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$logs/$name.log" || true
    else
      failed+=("$name")
      echo "== fuzz $name: FAILED (status $status); its log without the progress lines:"
      grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|RELOAD)' "$logs/$name.log" || true
      echo "== fuzz $name: inputs kept in $build/crashes/$name/:"
      ls -l "$build/crashes/$name/" || true
    fi
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]} (whole logs in $logs/)" >&2
    exit 1
  fi
}

name="${1:-}"
seconds="${2:-60}"
if [ "$name" = "--all" ]; then
  names=()
  for f in "$root"/fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
  build_targets fuzz_targets
  run_all "$seconds" "${names[@]}"
  exit 0
fi
if [ -z "$name" ] || [ ! -f "$root/fuzz/$name.cpp" ]; then
  usage
fi
build_targets "fuzz_$name"
run_target "$name" "$seconds"
