#!/usr/bin/env bash
# Usage: scripts/bench-save.sh [BUILD_DIR] [TOTAL_MB] [RUNS]
# Times saving a fast file whose rows total TOTAL_MB (default 500) of WAV files, through
# `yowlpad-cli build` (the editor's writer), against `cat` of the same files into one file,
# and reports the writer's peak memory. Each side runs RUNS times (default 5), alternating;
# the medians are printed. The inputs live beside the build and are deleted at the end.
set -euo pipefail

build=$(cd "${1:-build}" && pwd -P)
total_mb=${2:-500}
runs=${3:-5}
cli="$build/yowlpad-cli"
fixture="$build/fixture_writer"
[ -x "$cli" ] || { echo "build yowlpad-cli first: cmake --build $build --target yowlpad-cli" >&2; exit 1; }
[ -x "$fixture" ] || { echo "build fixture_writer first: cmake --build $build --target fixture_writer" >&2; exit 1; }

work=$(mktemp -d "$build/bench-save.XXXXXX")
trap 'rm -rf "$work"' EXIT

# 50 WAV files of equal size: a canonical 44-byte header (stereo 16-bit 22050 Hz), then
# pseudo-random sample bytes, a different sequence in each file.
files=50
per_file=$(( total_mb * 1024 * 1024 / files ))
data=$(( per_file - 44 ))
for i in $(seq -w 1 $files); do
  "$fixture" wav "$work/sound$i.wav" "$data" --channels 2 --bits 16 --noise "$((10#$i))"
done
inputs=("$work"/sound*.wav)

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
save_times=(); cat_times=(); cat_sync_times=(); peaks=()
for r in $(seq 1 "$runs"); do
  # 10 MB sounds are far longer than the game plays: --force writes them as they are, since what
  # is measured is the writing.
  /usr/bin/time -f '%e %M' -o "$work/t" "$cli" build --force "$work/out.ffl" --path 'sound\Env\Bench' "${inputs[@]}" > /dev/null
  read -r e m < "$work/t"; save_times+=("$e"); peaks+=("$m")
  rm -f "$work/out.ffl"
  /usr/bin/time -f '%e' -o "$work/t" sh -c 'out=$1; shift; cat "$@" > "$out"' sh "$work/cat.out" "${inputs[@]}"
  cat_times+=("$(cat "$work/t")")
  rm -f "$work/cat.out"
  # The writer makes its file durable before putting it in place; cat followed by a sync of
  # its output is the like-for-like comparison.
  /usr/bin/time -f '%e' -o "$work/t" sh -c 'out=$1; shift; cat "$@" > "$out" && sync "$out"' sh "$work/cat.out" "${inputs[@]}"
  cat_sync_times+=("$(cat "$work/t")")
  rm -f "$work/cat.out"
done

save=$(printf '%s\n' "${save_times[@]}" | median)
plain=$(printf '%s\n' "${cat_times[@]}" | median)
synced=$(printf '%s\n' "${cat_sync_times[@]}" | median)
peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
echo "inputs:            $files WAV files, $(( per_file * files / 1024 / 1024 )) MB in all"
echo "yowlpad-cli build: ${save} s (median of $runs), peak RSS $(( peak / 1024 )) MB"
echo "cat:               ${plain} s (median of $runs)"
echo "cat + sync:        ${synced} s (median of $runs)"
awk -v s="$save" -v c="$plain" -v y="$synced" 'BEGIN {
  printf "ratio to cat:        %.2fx\n", (c > 0 ? s / c : 0)
  printf "ratio to cat + sync: %.2fx\n", (y > 0 ? s / y : 0) }'
