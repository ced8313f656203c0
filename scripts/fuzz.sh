#!/usr/bin/env bash
# Builds the libFuzzer target NAME with clang (build-fuzz/) and runs it for SECONDS.
# Its corpus is kept in build-fuzz/corpus/NAME; seeds come from fuzz/corpus/NAME when present.
# A crash leaves its input in build-fuzz/crashes/NAME.
#
#   bash scripts/fuzz.sh NAME SECONDS
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:-}"
seconds="${2:-60}"
if [ -z "$name" ] || [ ! -f "$root/fuzz/$name.cpp" ]; then
  echo "usage: bash scripts/fuzz.sh NAME SECONDS, with NAME one of:" >&2
  for f in "$root"/fuzz/*.cpp; do basename "$f" .cpp; done >&2
  exit 2
fi
bash "$root/scripts/setup.sh"
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-dev 2>/dev/null | grep -q 'install ok installed'; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends clang libclang-rt-dev
fi
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "fuzz_$name" >/dev/null
corpus="$build/corpus/$name"
crashes="$build/crashes/$name"
mkdir -p "$corpus" "$crashes"
seeds=()
[ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
exec "$build/bin/fuzz_$name" -max_total_time="$seconds" -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}"
