#!/usr/bin/env bash
# Times `yowlpad-cli import` over a sound in the middle of a large fast file against `cp` of the
# same file into the same folder, in one run, and reports the import's peak memory. The yardstick
# is what any safe replacement of a file must do: copy, make the copy durable (sync), and rename
# it over an existing file of the same size (whose blocks are then freed); the import, with its
# lock, its uniquely named temporary file and the folder made durable after the rename, should
# cost no more than that (at most 1.05 times, medians). Each contender reads the fast file from
# the page cache alike. At the end the folder must hold no temporary file of the program's.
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
# A command that fails stops the script with its message: a refused run would time nothing.
timed() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; exit 1; }
    cat "$work/time"
}
# Every contender reads the fast file from the page cache alike.
warm() { cat "$ffl" > /dev/null; }
row() { printf '%-36s %9s %12s\n' "$@"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mean() { printf '%s\n' "$@" | awk '{ s += $1 } END { print s / NR }'; }
# a / b to two places; a run too short for /usr/bin/time's hundredths has no ratio.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'; }

copy=$work/fastfile/copy.ffl
old=$work/fastfile/old.ffl
cp "$ffl" "$old" && sync "$old" # replaced by the yardstick each time
row "run" "seconds" "peak KiB"
warm
first=$(timed "$cli" import --force "$ffl" "$middle" "$work/new-a.wav")
row "import, making the backup" $first
[[ -e $work/fastfile/BENCH.bak ]] || { echo "the first import made no backup" >&2; exit 1; }
times_cp=() times_rep=() times_imp=() peak=${first#* }
for ((r = 1; r <= reps; r++)); do
    rm -f "$copy"
    warm
    t_cp=$(timed cp "$ffl" "$copy")
    rm -f "$copy"
    warm
    t_rep=$(timed sh -c 'cp "$1" "$2" && sync "$2" && mv "$2" "$3"' sh "$ffl" "$copy" "$old")
    if ((r % 2)); then wav=$work/new-b.wav; else wav=$work/new-a.wav; fi
    warm
    t_imp=$(timed "$cli" import --force "$ffl" "$middle" "$wav")
    row "cp #$r" $t_cp "cp + sync + mv over an old copy #$r" $t_rep "import #$r" $t_imp
    times_cp+=("${t_cp% *}")
    times_rep+=("${t_rep% *}")
    times_imp+=("${t_imp% *}")
    if ((${t_imp#* } > peak)); then peak=${t_imp#* }; fi
done
for stat in mean median; do
    s_cp=$($stat "${times_cp[@]}") s_rep=$($stat "${times_rep[@]}") s_imp=$($stat "${times_imp[@]}")
    printf '%s: cp %.2f s, cp + sync + mv %.2f s, import %.2f s; import / cp = %s, import / (cp + sync + mv) = %s\n' \
        "$stat" "$s_cp" "$s_rep" "$s_imp" "$(ratio "$s_imp" "$s_cp")" "$(ratio "$s_imp" "$s_rep")"
done
r=$(ratio "$(median "${times_imp[@]}")" "$(median "${times_rep[@]}")")
printf 'import / (cp + sync + mv), medians: %s (aim: at most 1.05): %s\n' "$r" \
    "$(awk -v r="$r" 'BEGIN { print (r != "n/a" && r <= 1.05) ? "met" : "not met" }')"
echo "import peak memory: $peak KiB (all runs)"
"$cli" list "$ffl" > /dev/null && echo "the fast file still lists"

# Only the fast file, its backup and the yardstick's file: no temporary file stays behind.
left=$(cd "$work/fastfile" && ls -A | sort | tr '\n' ' ')
echo "the folder holds: $left"
[[ $left == "BENCH.FFL BENCH.bak old.ffl " ]] || { echo "something was left in the fast-file folder" >&2; exit 1; }
