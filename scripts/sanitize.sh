#!/usr/bin/env bash
# Builds every program and test with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/) and runs the whole test suite with leak checking on. Leaks reported inside the
# desktop libraries (fontconfig, D-Bus, GLib, SDL) are suppressed by
# scripts/lsan-suppressions.txt; a leak of ours fails the run.
#
#   scripts/sanitize.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan
nice -n 10 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYOWLPAD_SANITIZE=ON -DYOWLPAD_BENCH=OFF
nice -n 10 cmake --build "$build" -j2

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
cd "$build"
nice -n 10 ctest --output-on-failure -j2 "$@"
