#!/usr/bin/env bash
# Times `yowlpad-cli import` over a sound in the middle of a large fast file against `cp` of the
# same file into the same folder, in one run, and reports the import's peak memory. A second
# baseline does what any safe replacement of a file must: copy, make the copy durable (sync),
# and rename it over an existing file of the same size (whose blocks are then freed).
#
#   scripts/bench-import.sh [SIZE_MB] [REPETITIONS]      (defaults: 500 and 5)
#
# Environment: BUILD_DIR (default: build) holds yowlpad-cli; BENCH_DIR (default: the system's
# temporary folder) is where the files are made; they are deleted afterwards.
# The first import also makes the fast file's backup (a second full copy); it is reported on its
# own line. Later imports find the backup and only rebuild the file. Each import alternates
# between two WAVs of different sizes so every run moves all later sounds.
set -euo pipefail

size_mb=${1:-500}
reps=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${BUILD_DIR:-$root/build}/yowlpad-cli
fixture=${BUILD_DIR:-$root/build}/fixture_writer
[[ -x $cli ]] || { echo "yowlpad-cli not found at $cli (build first, or set BUILD_DIR)" >&2; exit 1; }
[[ -x $fixture ]] || { echo "fixture_writer not found at $fixture (build first, or set BUILD_DIR)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for peak memory" >&2; exit 1; }

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/yowlpad-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A mono 8-bit 22050 Hz PCM WAV with N bytes of samples (not zeros, so nothing is sparse).
make_wav() { "$fixture" wav "$1" "$2" --fill x; }

sounds=100
sound_bytes=$((size_mb * 1000000 / sounds))
((sound_bytes >= 1000)) || { echo "SIZE_MB must be at least 1" >&2; exit 1; }
mkdir -p "$work/wavs" "$work/fastfile"
make_wav "$work/wavs/s0.wav" $((sound_bytes - 44))
for ((i = 1; i < sounds; i++)); do ln "$work/wavs/s0.wav" "$work/wavs/s$i.wav"; done
make_wav "$work/new-a.wav" $((sound_bytes * 5 / 4))
make_wav "$work/new-b.wav" $((sound_bytes * 3 / 4))

ffl=$work/fastfile/BENCH.FFL
wavs=()
for ((i = 0; i < sounds; i++)); do wavs+=("$work/wavs/s$i.wav"); done
# Sounds of 5 MB are far longer than the game plays; what is measured is moving bytes, so they
# are written as they are (--force) rather than refused.
"$cli" build --force "$ffl" --path 'sound\Env\Bench' "${wavs[@]}" > /dev/null
rm -rf "$work/wavs"
middle=$((sounds / 2))
echo "fast file: $(stat -c %s "$ffl") bytes, $sounds sounds; importing over sound $middle; $reps repetitions"

# Prints "seconds peak_kib" of one command.
timed() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null 2>&1; cat "$work/time"; }

cat "$ffl" > /dev/null # the source in the page cache for every contender alike
cp "$ffl" "$work/fastfile/old.ffl" # replaced by the third contender each time
printf '%-34s %9s %12s\n' "run" "seconds" "peak KiB"
first=$(timed "$cli" import --force "$ffl" "$middle" "$work/new-a.wav")
printf '%-34s %9s %12s\n' "import, making the backup" $first
sum_cp=0 sum_rep=0 sum_imp=0 peak=${first#* }
for ((r = 1; r <= reps; r++)); do
    rm -f "$work/fastfile/copy.ffl"
    t_cp=$(timed cp "$ffl" "$work/fastfile/copy.ffl")
    rm -f "$work/fastfile/copy.ffl"
    t_rep=$(timed sh -c 'cp "$1" "$2" && sync "$2" && mv "$2" "$3"' sh "$ffl" "$work/fastfile/copy.ffl" "$work/fastfile/old.ffl")
    if ((r % 2)); then wav=$work/new-b.wav; else wav=$work/new-a.wav; fi
    t_imp=$(timed "$cli" import --force "$ffl" "$middle" "$wav")
    printf '%-34s %9s %12s\n' "cp #$r" $t_cp "cp + sync + mv over a copy #$r" $t_rep "import #$r" $t_imp
    sum_cp=$(echo "$sum_cp + ${t_cp% *}" | bc -l)
    sum_rep=$(echo "$sum_rep + ${t_rep% *}" | bc -l)
    sum_imp=$(echo "$sum_imp + ${t_imp% *}" | bc -l)
    if ((${t_imp#* } > peak)); then peak=${t_imp#* }; fi
done
printf 'mean: cp %.2f s, cp + sync + mv %.2f s, import %.2f s; import / cp = %.2f, import / (cp + sync + mv) = %.2f\n' \
    "$(echo "$sum_cp / $reps" | bc -l)" "$(echo "$sum_rep / $reps" | bc -l)" "$(echo "$sum_imp / $reps" | bc -l)" \
    "$(echo "$sum_imp / $sum_cp" | bc -l)" "$(echo "$sum_imp / $sum_rep" | bc -l)"
echo "import peak memory: $peak KiB (all runs)"
"$cli" list "$ffl" > /dev/null && echo "the fast file still lists"
