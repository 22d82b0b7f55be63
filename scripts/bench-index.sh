#!/usr/bin/env bash
# Times the game index as a user meets it, whole yowlpad-cli processes on a generated game of
# FAST_FILES fast files of SOUNDS sounds each (shared sounds placed in several files): the first
# `find` (every fast file read and indexed), `find` again (nothing changed: the index only), `find`
# after one fast file changed (that file read again), and `copies`. Medians of REPETITIONS runs;
# the first index is made afresh for each run. The engine's own figures (no process start) come
# from the benchmarks program: build/tests/benchmarks --benchmark_filter=Index.
#
#   scripts/bench-index.sh [FAST_FILES] [SOUNDS] [REPETITIONS]      (defaults: 100, 100 and 5)
#
# Environment: BUILD_DIR (default: build) holds yowlpad-cli and fixture_writer; BENCH_DIR (default:
# the system's temporary folder) is where the game and the mods database ($XDG_DATA_HOME) are
# made; both are deleted afterwards.
set -euo pipefail

fast_files=${1:-100}
sounds=${2:-100}
reps=${3:-5}
build=${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}
for tool in "$build/yowlpad-cli" "$build/fixture_writer"; do
    [[ -x $tool ]] || { echo "$tool is needed (build first, or set BUILD_DIR)" >&2; exit 1; }
done
cli=$build/yowlpad-cli
work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/yowlpad-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/fixture_writer" game "$work/game" "$fast_files" "$sounds" $((fast_files * 3)) $((sounds / 10))
echo "game: $fast_files fast files of $sounds sounds, $(du -sh "$work/game/fastfile" | cut -f1) in $work"

# Seconds a command takes, its output thrown away (exit 1, nothing found, counts as done).
seconds() {
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1 || [[ $? == 1 ]]
    end=$(date +%s%N)
    echo "scale=3; ($end - $start) / 1000000000" | bc
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

first=() again=() changed=() copies=()
for ((r = 0; r < reps; r++)); do
    export XDG_DATA_HOME=$work/data$r
    first+=("$(seconds "$cli" find shared007 --game "$work/game")")
    again+=("$(seconds "$cli" find shared007 --game "$work/game")")
    touch -d "@$((1700000000 + r))" "$work/game/fastfile/L50.FFL"
    changed+=("$(seconds "$cli" find shared007 --game "$work/game")")
    copies+=("$(seconds "$cli" copies --game "$work/game")")
done
printf 'first find (index made):      %s s\n' "$(printf '%s\n' "${first[@]}" | median)"
printf 'find again (nothing changed): %s s\n' "$(printf '%s\n' "${again[@]}" | median)"
printf 'find, one fast file changed:  %s s\n' "$(printf '%s\n' "${changed[@]}" | median)"
printf 'copies:                       %s s\n' "$(printf '%s\n' "${copies[@]}" | median)"
printf 'sounds found: %s\n' "$("$cli" find shared007 --game "$work/game" | wc -l)"
