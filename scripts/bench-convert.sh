#!/usr/bin/env bash
# Times the converter against sox doing the same conversion (a 48 kHz stereo float WAV to
# 22,050 Hz mono 16-bit), as whole runs side by side, and reports peak memory and the quality
# of both outputs; and what preparing the sound for the game's mix (loudness matched to another
# sound, trimmed, faded, centred) adds to converting it.
#
#   scripts/bench-convert.sh [RUNS]        (default 7; medians are reported)
#
# Environment: BUILD_DIR (default: build) holds yowlpad-cli and convert_bench_tool;
# BENCH_DIR (default: the system's temporary folder) is where the files are made; they are
# deleted afterwards.
#
# Two pairs of contenders:
#  - 60 s of input. Its output (2,646,000 bytes) is ten times what the game plays, so
#    `yowlpad-cli convert` refuses it before doing any work; `convert_bench_tool convert` runs
#    the converter's whole work on it instead (decode, mix, resample, dither, write; the
#    engine's convertSamples) and writes the WAV.
#  - 5.5 s of input, whose output (242,550 bytes) fits: `yowlpad-cli convert IN OUT --rate
#    22050 --mono` as users run it, start-up included.
# sox's rate effect is at its default, high quality, and sox dithers (TPDF) by default when it
# reduces the bits; the converter resamples with libsoxr at SOXR_HQ and dithers (TPDF) too.
set -euo pipefail

runs=${1:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cli=$build/yowlpad-cli
tool=$build/convert_bench_tool
[[ -x $cli ]] || { echo "yowlpad-cli not found at $cli (build first, or set BUILD_DIR)" >&2; exit 1; }
[[ -x $tool ]] || { echo "convert_bench_tool not found at $tool (build it, or set BUILD_DIR)" >&2; exit 1; }
command -v sox > /dev/null || { echo "sox is needed as the contender" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for peak memory" >&2; exit 1; }

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/yowlpad-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$tool" tone "$work/long.wav" 60 48000 2 1000
"$tool" tone "$work/short.wav" 5.5 48000 2 1000
"$tool" tone "$work/high.wav" 5.5 48000 2 15000   # above 11,025 Hz: must not come through
# The sound matched to: what an import replaces, a game-ready 5.5 s sound as loud as the one
# prepared, so that the gain leaves its peak near the ceiling and the true peak must be read:
# the costliest case.
"$tool" convert "$work/short.wav" "$work/ref.wav" 22050 1 16
cat "$work"/*.wav > /dev/null # every contender reads from the page cache alike
echo "inputs: 60 s and 5.5 s of a 1 kHz tone at -6 dBFS, 48,000 Hz stereo 32-bit float; $runs runs each, in turn"
echo "yowlpad-cli convert on the 60 s input says: $("$cli" convert "$work/long.wav" "$work/refused.wav" --rate 22050 --mono 2>&1 || true)"

# Prints "wall_seconds cpu_seconds peak_kib" of one command (wall time to the millisecond, CPU
# time user + system); stops the script if the command fails.
timed() {
    local start end user sys peak
    start=$(date +%s%N)
    if ! /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" > "$work/out" 2>&1; then
        echo "failed: $*" >&2
        cat "$work/out" "$work/time" >&2
        exit 1
    fi
    end=$(date +%s%N)
    read -r user sys peak < "$work/time"
    printf '%.3f %.2f %s\n' "$(echo "($end - $start) / 1000000000" | bc -l)" "$(echo "$user + $sys" | bc -l)" "$peak"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The converter makes its output durable (fsync) before it renames it over OUT; sox does not,
# so sox followed by a sync of its output is the like-for-like contender.
names=(
    "converter, 60 s (convert_bench_tool)" "sox, 60 s" "sox + sync, 60 s"
    "yowlpad-cli convert, 5.5 s" "sox, 5.5 s" "sox + sync, 5.5 s" "yowlpad-cli --help (start-up)"
    "converter, 5.5 s (convert_bench_tool)"
    "yowlpad-cli convert + prepare, 5.5 s"
)
# shellcheck disable=SC2016 # expanded by the sh that runs it
sox_sync='sox "$1" -r 22050 -c 1 -b 16 "$2" && sync "$2"'
contender() {
    case $1 in
    0) timed "$tool" convert "$work/long.wav" "$work/tool-long.wav" 22050 1 16 ;;
    1) timed sox "$work/long.wav" -r 22050 -c 1 -b 16 "$work/sox-long.wav" ;;
    2) timed sh -c "$sox_sync" sh "$work/long.wav" "$work/sync-long.wav" ;;
    3) timed "$cli" convert "$work/short.wav" "$work/cli-short.wav" --rate 22050 --mono ;;
    4) timed sox "$work/short.wav" -r 22050 -c 1 -b 16 "$work/sox-short.wav" ;;
    5) timed sh -c "$sox_sync" sh "$work/short.wav" "$work/sync-short.wav" ;;
    6) timed "$cli" --help ;;
    7) timed "$tool" convert "$work/short.wav" "$work/tool-short.wav" 22050 1 16 ;;
    # The same conversion, then matched to the loudness of another 5.5 s sound, trimmed, faded
    # and centred: what an import with every preparation asks for costs beyond converting.
    8) timed "$cli" convert "$work/short.wav" "$work/prep-short.wav" --rate 22050 --mono --match "$work/ref.wav" --trim --fade --dc ;;
    esac
}
declare -A secs cpus peaks
printf '%-40s %4s %8s %8s %10s\n' "contender" "run" "wall s" "CPU s" "peak KiB"
for ((r = 1; r <= runs; r++)); do
    for i in "${!names[@]}"; do
        read -r s c k < <(contender "$i")
        secs[$i]+="$s "
        cpus[$i]+="$c "
        peaks[$i]+="$k "
        printf '%-40s %4d %8s %8s %10s\n' "${names[$i]}" "$r" "$s" "$c" "$k"
    done
done

echo
echo "medians over $runs runs:"
for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    printf '%-40s %7s s wall %6s s CPU %8s KiB peak\n' "${names[$i]}" "$(median ${secs[$i]})" "$(median ${cpus[$i]})" "$(median ${peaks[$i]})"
done
# shellcheck disable=SC2086
ratio() { echo "$(median ${secs[$1]}) / $(median ${secs[$2]})" | bc -l; }
# shellcheck disable=SC2086
# CPU times are read to 10 ms: a run shorter than that reads 0, and gives no ratio.
cpuratio() { awk -v a="$(median ${cpus[$1]})" -v b="$(median ${cpus[$2]})" 'BEGIN { print (b > 0 ? a / b : "nan") }'; }
printf 'converter / sox, wall: 60 s %.2f (against sox + sync %.2f); 5.5 s whole yowlpad-cli runs %.2f (against sox + sync %.2f)\n' \
    "$(ratio 0 1)" "$(ratio 0 2)" "$(ratio 3 4)" "$(ratio 3 5)"
printf 'converter / sox, CPU: 60 s %.2f; 5.5 s whole yowlpad-cli runs %.2f\n' "$(cpuratio 0 1)" "$(cpuratio 3 4)"
printf 'converting and preparing / converting, 5.5 s whole yowlpad-cli runs: %.2f wall, %.2f CPU (aim: at most 1.5)\n' \
    "$(ratio 8 3)" "$(cpuratio 8 3)"

echo
echo "quality (1 kHz tone: signal to noise; 15 kHz tone: what is left of it after the conversion):"
for f in tool-long sox-long cli-short sox-short tool-short; do
    printf '%-12s %s\n' "$f" "$("$tool" snr "$work/$f.wav" 1000)"
done
"$tool" convert "$work/high.wav" "$work/tool-high.wav" 22050 1 16
sox "$work/high.wav" -r 22050 -c 1 -b 16 "$work/sox-high.wav"
for f in tool-high sox-high; do
    printf '%-12s %s\n' "$f" "$("$tool" snr "$work/$f.wav" 15000 | sed 's/snr_db [^ ]* //')"
done
