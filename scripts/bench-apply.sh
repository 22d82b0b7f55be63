#!/usr/bin/env bash
# Times `yowlpad-cli apply` of a pack of changed sounds to a large fast file against what one
# durable copy of that file costs, `cp FILE COPY` followed by `sync COPY`, side by side in the
# same folder, and reports the apply's peak memory. The yardstick does what any safe replacement
# of a file must do beyond that: rename the durable copy over an old file of the same size, whose
# blocks the file system then frees (as the apply's rename frees the old fast file's). The apply,
# with its lock, its uniquely named temporary file and the folder made durable after the rename,
# should take at most 1.3 times that (medians). At the end the folder must hold no temporary file
# of the program's.
#
#   scripts/bench-apply.sh [SIZE_MB] [REPETITIONS] [CHANGED]      (defaults: 500, 5 and 50)
#
# Environment: BUILD_DIR (default: build) holds yowlpad-cli and fixture_writer; BENCH_DIR
# (default: the system's temporary folder) is where the files are made, on the disk it names
# (a tmpfs there would hide the cost of writing); they are deleted afterwards.
#
# The fast file holds sounds of 200 KB (samples all "x", so nothing is sparse). Two packs
# hold the same CHANGED sounds, spread over the file, with other samples and other lengths than
# the file's and each other's: only those WAVs, no pack.json, so they are matched by name. The
# first apply also makes the fast file's backup (as a second name of the old file where the
# folder allows it); it is reported on its own line. Later applies find the backup and
# alternate between the two packs, so every run replaces CHANGED sounds and moves every later one.
set -euo pipefail

size_mb=${1:-500}
reps=${2:-5}
changed=${3:-50}
build=${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}
for tool in "$build/yowlpad-cli" "$build/fixture_writer" /usr/bin/time; do
    [[ -x $tool ]] || { echo "$tool is needed (build first, or set BUILD_DIR)" >&2; exit 1; }
done
cli=$build/yowlpad-cli
fixture=$build/fixture_writer
work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/yowlpad-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "folder: $work on $(df --output=fstype "$work" | tail -1 | tr -d ' ')"

sound_bytes=200000
sounds=$((size_mb * 1000000 / sound_bytes))
((sounds >= changed && changed >= 1)) || { echo "SIZE_MB too small for $changed changed sounds" >&2; exit 1; }
mkdir -p "$work/fastfile" "$work/pack-a" "$work/pack-b"
ffl=$work/fastfile/BENCH.FFL
"$fixture" rffl "$ffl" "$sounds" "$sound_bytes" --fill x

# fixture_writer names sound i "s<i>.wav"; the packs change every (sounds / changed)-th one.
step=$((sounds / changed))
for ((j = 0; j < changed; j++)); do
    i=$((j * step + step / 2))
    "$fixture" wav "$work/pack-a/s$i.wav" 180000 --noise $((1000 + j))
    "$fixture" wav "$work/pack-b/s$i.wav" 220000 --noise $((2000 + j))
done
echo "fast file: $(stat -c %s "$ffl") bytes, $sounds sounds; packs of $changed sounds; $reps repetitions"

# Prints "seconds peak_kib" of one command.
# A command that fails stops the script with its message: a refused run would time nothing.
timed() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; exit 1; }
    cat "$work/time"
}
# Every contender reads the fast file from the page cache alike.
warm() { cat "$ffl" > /dev/null; }

copy=$work/fastfile/copy.ffl
old=$work/fastfile/old.ffl
cp "$ffl" "$old" && sync "$old" # replaced by the second baseline each time
durable_copy() { timed sh -c 'cp "$1" "$2" && sync "$2"' sh "$ffl" "$copy"; }
replacing_copy() { timed sh -c 'cp "$1" "$2" && sync "$2" && mv "$2" "$3"' sh "$ffl" "$copy" "$old"; }
row() { printf '%-36s %9s %12s\n' "$@"; }

row "run" "seconds" "peak KiB"
warm
t_first_cp=$(durable_copy)
rm -f "$copy"
inode=$(stat -c %i "$ffl")
warm
first=$(timed "$cli" apply "$ffl" "$work/pack-a")
row "cp + sync before it" $t_first_cp "apply, making the backup" $first
[[ -e $work/fastfile/BENCH.bak ]] || { echo "the first apply made no backup" >&2; exit 1; }
if [[ $(stat -c %i "$work/fastfile/BENCH.bak") == "$inode" ]]; then
    echo "backup: the old fast file under a second name (no bytes copied)"
else
    echo "backup: a copy of the old fast file"
fi

sum_cp=0 sum_rep=0 sum_apply=0 peak=${first#* }
times_cp=() times_rep=() times_apply=()
for ((r = 1; r <= reps; r++)); do
    warm
    t_cp=$(durable_copy)
    rm -f "$copy"
    warm
    t_rep=$(replacing_copy)
    if ((r % 2)); then pack=$work/pack-b; else pack=$work/pack-a; fi
    warm
    t_apply=$(timed "$cli" apply "$ffl" "$pack")
    row "cp + sync #$r" $t_cp "cp + sync + mv over an old copy #$r" $t_rep "apply #$r" $t_apply
    times_cp+=("${t_cp% *}")
    times_rep+=("${t_rep% *}")
    times_apply+=("${t_apply% *}")
    sum_cp=$(echo "$sum_cp + ${t_cp% *}" | bc -l)
    sum_rep=$(echo "$sum_rep + ${t_rep% *}" | bc -l)
    sum_apply=$(echo "$sum_apply + ${t_apply% *}" | bc -l)
    if ((${t_apply#* } > peak)); then peak=${t_apply#* }; fi
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m_cp=$(median "${times_cp[@]}")
m_rep=$(median "${times_rep[@]}")
m_apply=$(median "${times_apply[@]}")
printf 'mean: cp + sync %.2f s, cp + sync + mv %.2f s, apply %.2f s; apply / (cp + sync) = %.2f, apply / (cp + sync + mv) = %.2f\n' \
    "$(echo "$sum_cp / $reps" | bc -l)" "$(echo "$sum_rep / $reps" | bc -l)" "$(echo "$sum_apply / $reps" | bc -l)" \
    "$(echo "$sum_apply / $sum_cp" | bc -l)" "$(echo "$sum_apply / $sum_rep" | bc -l)"
printf 'median: cp + sync %.2f s, cp + sync + mv %.2f s, apply %.2f s; apply / (cp + sync) = %.2f, apply / (cp + sync + mv) = %.2f\n' \
    "$m_cp" "$m_rep" "$m_apply" "$(echo "$m_apply / $m_cp" | bc -l)" "$(echo "$m_apply / $m_rep" | bc -l)"
r=$(awk -v a="$m_apply" -v b="$m_rep" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }')
printf 'apply / (cp + sync + mv), medians: %s (aim: at most 1.3): %s\n' "$r" \
    "$(awk -v r="$r" 'BEGIN { print (r != "n/a" && r <= 1.3) ? "met" : "not met" }')"
echo "apply peak memory: $peak KiB (all runs)"

# The last pack applied is what the file now holds: the backup differs in exactly its sounds.
differing=$("$cli" diff "$ffl" | wc -l) || true
echo "diff against the backup: $differing sounds differ (expected $changed)"
((differing == changed)) || exit 1

# Only the fast file, its backup and the yardstick's file: no temporary file stays behind.
left=$(cd "$work/fastfile" && ls -A | sort | tr '\n' ' ')
echo "the folder holds: $left"
[[ $left == "BENCH.FFL BENCH.bak old.ffl " ]] || { echo "something was left in the fast-file folder" >&2; exit 1; }
