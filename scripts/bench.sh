#!/usr/bin/env bash
# Builds the benchmark NAME in Release (build-release/) and runs it on its generated data.
# Its last line reads "NAME: ratio R (ours X s, baseline Y s)".
#
#   bash scripts/bench.sh NAME      (NAME is a folder of bench/: save, load, import, ...)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:-}"
if [ -z "$name" ] || [ ! -f "$root/bench/$name/CMakeLists.txt" ]; then
  echo "usage: bash scripts/bench.sh NAME, with NAME one of:" >&2
  for d in "$root"/bench/*/CMakeLists.txt; do basename "$(dirname "$d")"; done | grep -v '^support$' >&2
  exit 2
fi
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEL_BENCH=ON >/dev/null
cmake --build "$root/build-release" --parallel "$(nproc)" --target "bench_$name" >/dev/null
shift
exec "$root/build-release/bin/bench_$name" "$@"
