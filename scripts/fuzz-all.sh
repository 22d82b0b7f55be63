#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-fuzz/) and runs each target of tests/fuzz/ in turn for SECONDS seconds (default 600),
# starting from its committed corpus. New inputs found on the way stay in a scratch folder;
# an input that crashes a target is saved into tests/fuzz/corpus/<target>/ to be committed
# with its fix. Not part of ./test.sh: a full run takes SECONDS times the number of targets.
#
#   scripts/fuzz-all.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz-all.sh 60 rffl registry
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build=build-fuzz

CC=clang CXX=clang++ nice -n 10 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DYOWLPAD_FUZZ=ON -DYOWLPAD_BENCH=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name#fuzz_}")
  done
fi
nice -n 10 cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for t in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/$t
  mkdir -p "$corpus" "$scratch/$t" "$scratch/$t-crashes"
  cp -r "$corpus/." "$scratch/$t/"
  log="$scratch/$t.log"
  echo "== $t: $seconds s"
  if nice -n 10 "$build/tests/fuzz_$t" -max_total_time="$seconds" -max_len=6000 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$scratch/$t-crashes/" "$scratch/$t" >"$log" 2>&1; then
    echo "   clean"
  else
    echo "   FAILED (log: $log)"
    status=1
  fi
  grep -E '^stat::number_of_executed_units' "$log" | sed 's/^/   /' || true
  for crash in "$scratch/$t-crashes"/*; do
    [ -e "$crash" ] || continue
    cp "$crash" "$corpus/"
    echo "   saved $corpus/$(basename "$crash")"
  done
  [ $status -eq 0 ] || tail -40 "$log"
done
# A failed run keeps its logs for reading.
[ $status -eq 0 ] || { trap - EXIT; echo "logs in $scratch"; }
exit $status
