#!/usr/bin/env bash
# Second test pass: builds the Qt-free test programs that start no built program (the
# core and platform tests: every zel_tests folder without QT and without a dependency on
# a program; see cmake/Layers.cmake) with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs them. Any finding ends the program that made it with an
# error, so the test fails. Leaks inside system libraries are listed in cmake/lsan.supp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" --parallel "$(nproc)" --target sanitized_tests
cd "$root/build-asan"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -L sanitized
