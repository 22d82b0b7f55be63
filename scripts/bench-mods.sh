#!/usr/bin/env bash
# Times `yowlpad-cli pack install` of a pack of changed sounds into a large fast file, and
# `pack remove` of it, each against what one durable replacement of that file costs: `cp FILE
# COPY`, `sync COPY`, then `mv COPY OLD` over an old copy of the same size, side by side in the
# same folder (medians). An install or a remove, with its lock, its journal in the mods database,
# the sounds kept in the content store and the folder made durable, should take at most 1.3 times
# that. Also reports the store's size: what a restore point costs on disk.
#
#   scripts/bench-mods.sh [SIZE_MB] [REPETITIONS] [CHANGED]      (defaults: 500, 3 and 50)
#
# Environment: BUILD_DIR (default: build) holds yowlpad-cli and fixture_writer; BENCH_DIR
# (default: the system's temporary folder) is where the files are made, on the disk it names (a
# tmpfs there would hide the cost of writing); they are deleted afterwards. The user's mods
# database and store are made there too ($XDG_DATA_HOME), never in the user's own.
#
# The fast file holds sounds of 200 KB (samples all "x", so nothing is sparse); the pack (a
# folder with its pack.json of format 2) changes CHANGED of them, spread over the file, with
# other samples and lengths. Each repetition installs it, then removes it, so every run writes
# CHANGED sounds and moves every later one; the remove puts back byte for byte what was there.
set -euo pipefail

size_mb=${1:-500}
reps=${2:-3}
changed=${3:-50}
build=${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}
for tool in "$build/yowlpad-cli" "$build/fixture_writer" /usr/bin/time sha256sum; do
    command -v "$tool" > /dev/null || { echo "$tool is needed (build first, or set BUILD_DIR)" >&2; exit 1; }
done
cli=$build/yowlpad-cli
fixture=$build/fixture_writer
work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/yowlpad-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
echo "folder: $work on $(df --output=fstype "$work" | tail -1 | tr -d ' ')"

sound_bytes=200000
sounds=$((size_mb * 1000000 / sound_bytes))
((sounds >= changed && changed >= 1)) || { echo "SIZE_MB too small for $changed changed sounds" >&2; exit 1; }
mkdir -p "$work/game/fastfile" "$work/pack/BENCH" "$XDG_DATA_HOME"
ffl=$work/game/fastfile/BENCH.FFL
"$fixture" rffl "$ffl" "$sounds" "$sound_bytes" --fill x
# Every sound of the file holds the same bytes: what each pack sound was made for.
"$fixture" wav "$work/original.wav" $((sound_bytes - 44)) --fill x
original=$(sha256sum "$work/original.wav" | cut -d' ' -f1)

# fixture_writer names sound i "s<i>.wav" in "sound\Env\Level<i % 40>"; the pack changes every
# (sounds / changed)-th one.
step=$((sounds / changed))
entries=()
for ((j = 0; j < changed; j++)); do
    i=$((j * step + step / 2))
    "$fixture" wav "$work/pack/BENCH/s$i.wav" 180000 --noise $((1000 + j))
    sha=$(sha256sum "$work/pack/BENCH/s$i.wav" | cut -d' ' -f1)
    entries+=("{\"fastfile\": \"BENCH.FFL\", \"index\": $i, \"name\": \"s$i.wav\", \"path\": \"sound\\\\Env\\\\Level$((i % 40))\", \"original_sha256\": \"$original\", \"sha256\": \"$sha\", \"file\": \"BENCH/s$i.wav\"}")
done
{
    echo '{"format": 2, "name": "Bench", "version": "1", "sounds": ['
    (IFS=,; echo "${entries[*]}")
    echo ']}'
} > "$work/pack/pack.json"
echo "fast file: $(stat -c %s "$ffl") bytes, $sounds sounds; a pack of $changed sounds; $reps repetitions"

timed() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; exit 1; }
    cat "$work/time"
}
warm() { cat "$ffl" > /dev/null; }

copy=$work/game/fastfile/copy.ffl
old=$work/game/fastfile/old.ffl
cp "$ffl" "$work/vanilla.ffl"
cp "$ffl" "$old" && sync "$old"
replacing_copy() { timed sh -c 'cp "$1" "$2" && sync "$2" && mv "$2" "$3"' sh "$ffl" "$copy" "$old"; }
row() { printf '%-34s %9s %12s\n' "$@"; }

row "run" "seconds" "peak KiB"
times_rep=() times_install=() times_remove=() peak=0
for ((r = 1; r <= reps; r++)); do
    warm
    t_rep=$(replacing_copy)
    warm
    t_install=$(timed "$cli" pack install "$work/pack" --game "$work/game")
    [[ $r == 1 ]] && store_after_install=$(du -sb "$XDG_DATA_HOME/yowlpad/store" | cut -f1)
    warm
    t_remove=$(timed "$cli" pack remove Bench --game "$work/game")
    row "cp + sync + mv #$r" $t_rep "pack install #$r" $t_install "pack remove #$r" $t_remove
    times_rep+=("${t_rep% *}")
    times_install+=("${t_install% *}")
    times_remove+=("${t_remove% *}")
    for t in "$t_install" "$t_remove"; do ((${t#* } > peak)) && peak=${t#* }; done
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m_rep=$(median "${times_rep[@]}")
m_install=$(median "${times_install[@]}")
m_remove=$(median "${times_remove[@]}")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'; }
verdict() { awk -v r="$1" 'BEGIN { print (r != "n/a" && r <= 1.3) ? "met" : "not met" }'; }
r_install=$(ratio "$m_install" "$m_rep")
r_remove=$(ratio "$m_remove" "$m_rep")
printf 'median: cp + sync + mv %.2f s, pack install %.2f s, pack remove %.2f s\n' "$m_rep" "$m_install" "$m_remove"
printf 'install / (cp + sync + mv): %s (aim: at most 1.3): %s\n' "$r_install" "$(verdict "$r_install")"
printf 'remove / (cp + sync + mv): %s (aim: at most 1.3): %s\n' "$r_remove" "$(verdict "$r_remove")"
echo "peak memory: $peak KiB (all runs)"

# A restore point costs the sounds it changed: the store holds each changed sound's old and new
# bytes once, however large the file.
pack_bytes=$(cat "$work"/pack/BENCH/*.wav | wc -c)
echo "store after the first install: $store_after_install bytes (the pack's sounds: $pack_bytes bytes, and the one original they replaced: $sound_bytes bytes)"
store_now=$(du -sb "$XDG_DATA_HOME/yowlpad/store" | cut -f1)
echo "store after $reps installs and removes: $store_now bytes"

# Back to the file's bytes, and nothing left in the game's folder but the fast file.
cmp -s "$ffl" "$work/vanilla.ffl" || { echo "the fast file is not what it was after the remove" >&2; exit 1; }
left=$(cd "$work/game/fastfile" && ls -A | sort | tr '\n' ' ')
echo "the folder holds: $left"
[[ $left == "BENCH.FFL old.ffl " ]] || { echo "something was left in the fast-file folder" >&2; exit 1; }
