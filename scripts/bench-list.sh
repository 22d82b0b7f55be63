#!/usr/bin/env bash
# Times `yowlpad-cli list` as a whole process on a 1 GiB fast file (4,096 sounds of 256 KiB)
# and reports its peak memory. The file is made in a temporary folder and removed afterwards.
#
#   scripts/bench-list.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cli="$build/yowlpad-cli"
[ -x "$cli" ] || { echo "no $cli: build first (cmake --build $build)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffl="$work/big.ffl"

# The fast file, written the way the program lays one out: header, entry table (names padded
# to a multiple of 4), then the WAVs one after another. perl is part of every Debian system.
perl -e '
  use strict; use warnings;
  my ($count, $size) = (4096, 262144);
  my ($table, $off) = ("", 0);
  for my $i (0 .. $count - 1) {
    my $name = sprintf("sound\\Env\\Level%d\\s%d.wav", $i % 40, $i);
    my $e = pack("l<l<", $off, $size) . $name . "\0";
    $e .= "\0" x ((4 - length($e) % 4) % 4);
    $table .= $e; $off += $size;
  }
  binmode STDOUT;
  print "RFFL", pack("l<l<l<l<", 0, $count, length($table), $off), $table;
  my $data = $size - 44;
  my $wav = "RIFF" . pack("V", 36 + $data) . "WAVEfmt " . pack("VvvVVvv", 16, 1, 2, 22050, 88200, 4, 16)
          . "data" . pack("V", $data) . ("\0" x $data);
  print $wav for 1 .. $count;
' > "$ffl"

echo "fast file: $(stat -c %s "$ffl") bytes, 4096 sounds"
"$cli" list "$ffl" > /dev/null   # once to warm the page cache, as a user who just copied it
for run in 1 2 3; do
  /usr/bin/time -v "$cli" list "$ffl" 2> "$work/time.txt" > "$work/out.txt"
  lines=$(wc -l < "$work/out.txt")
  elapsed=$(grep 'Elapsed (wall clock)' "$work/time.txt" | awk '{print $NF}')
  rss=$(grep 'Maximum resident set size' "$work/time.txt" | awk '{print $NF}')
  echo "run $run: $lines sounds listed, wall $elapsed, peak memory ${rss} KB"
done
