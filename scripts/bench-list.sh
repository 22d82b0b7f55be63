#!/usr/bin/env bash
# Times `yowlpad-cli list` as a whole process on a 1 GiB fast file (4,096 sounds of 256 KiB)
# and reports its peak memory. The file is made in a temporary folder and removed afterwards.
#
#   scripts/bench-list.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cli="$build/yowlpad-cli"
fixture="$build/fixture_writer"
[ -x "$cli" ] || { echo "no $cli: build first (cmake --build $build)" >&2; exit 1; }
[ -x "$fixture" ] || { echo "no $fixture: build first (cmake --build $build)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffl="$work/big.ffl"

# The fast file, written the way the program lays one out: header, entry table (names padded
# to a multiple of 4), then the WAVs (stereo 16-bit 22050 Hz silence) one after another.
"$fixture" rffl "$ffl" 4096 262144 --channels 2 --bits 16

echo "fast file: $(stat -c %s "$ffl") bytes, 4096 sounds"
"$cli" list "$ffl" > /dev/null   # once to warm the page cache, as a user who just copied it
for run in 1 2 3; do
  /usr/bin/time -v "$cli" list "$ffl" 2> "$work/time.txt" > "$work/out.txt"
  lines=$(wc -l < "$work/out.txt")
  elapsed=$(grep 'Elapsed (wall clock)' "$work/time.txt" | awk '{print $NF}')
  rss=$(grep 'Maximum resident set size' "$work/time.txt" | awk '{print $NF}')
  echo "run $run: $lines sounds listed, wall $elapsed, peak memory ${rss} KB"
done
