#!/usr/bin/env bash
# How the walk scales with its threads, against the bare parallel walk (bare-walk: getdents64 and
# fstatat, keeping nothing, the floor), warm cache or cold. Every round runs, for each thread count, the
# scanner (scan-bench --threads N) and the bare walk in turn, and then the scanner with its default
# worker count, so that the load of a shared machine falls on all alike. Prints one row per thread
# count with the medians of the scanner's walk (walkSeconds), of its completion (convertSeconds) and
# of the bare walk, and the walk's ratio to the bare walk at the same count and to the best bare walk
# at the processor count or twice it; then the default's row and its completion's ratio to its walk.
# The processor count is what this process may use: under `taskset -c 0,1` it is 2.
# --cold drops the page cache, dentries and inodes before every run (needs root; it slows every other
# program on the machine for a moment: use few rounds and thread counts).
# Usage: bench/thread-scaling.sh [--cold] [--rounds N] [--threads "1 2 4 ..."] PATH
#   (binaries from $BUILD_DIR/bench, BUILD_DIR defaulting to build)
set -euo pipefail

rounds=7
cold=0
processors=$(nproc)
counts="1 2 4 8 $processors $((2 * processors))"
while [ $# -gt 1 ]; do
    case $1 in
    --cold) cold=1 ;;
    --rounds) rounds=$2; shift ;;
    --threads) counts=$2; shift ;;
    *) break ;;
    esac
    shift
done
if [ $# -ne 1 ]; then
    echo "usage: $0 [--cold] [--rounds N] [--threads \"1 2 4 ...\"] PATH" >&2
    exit 2
fi
if [ "$cold" = 1 ] && [ "$(id -u)" != 0 ]; then
    echo "$0: --cold needs root" >&2
    exit 2
fi
path=$1
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../build}
scanBench=$build/bench/scan-bench
bareWalk=$build/bench/bare-walk
# The processor count and twice it always among the counts: the best bare walk is taken there.
# shellcheck disable=SC2086
counts=$(printf '%s\n' $counts "$processors" "$((2 * processors))" | sort -nu | tr '\n' ' ')

# shellcheck source-path=SCRIPTDIR source=bench-functions.sh
. "$here/bench-functions.sh"

declare -A walks converts bares
if [ "$cold" = 0 ]; then
    # Warm-up: the tree in the caches.
    "$scanBench" "$path" >/dev/null 2>&1
    "$bareWalk" "$path" >/dev/null
fi
for _ in $(seq "$rounds"); do
    for threads in $counts default; do
        dropCaches
        if [ "$threads" = default ]; then
            line=$("$scanBench" "$path" 2>/dev/null | tail -n 1)
        else
            line=$("$scanBench" --threads "$threads" "$path" 2>/dev/null | tail -n 1)
            dropCaches
            bares[$threads]+=" $(field seconds <<<"$("$bareWalk" --threads "$threads" "$path")")"
        fi
        walks[$threads]+=" $(field walkSeconds <<<"$line")"
        converts[$threads]+=" $(field convertSeconds <<<"$line")"
    done
done

# shellcheck disable=SC2086
best=$(median ${bares[$processors]})
# shellcheck disable=SC2086
atTwice=$(median ${bares[$((2 * processors))]})
best=$(awk -v a="$best" -v b="$atTwice" 'BEGIN { print (a < b ? a : b) }')
echo "$path, $([ "$cold" = 1 ] && echo cold || echo warm) cache, $processors processors, median of $rounds rounds (seconds)"
printf '%8s %10s %10s %10s %10s %10s\n' threads walk complete bare walk/bare walk/best
for threads in $counts default; do
    # shellcheck disable=SC2086
    walk=$(median ${walks[$threads]})
    # shellcheck disable=SC2086
    convert=$(median ${converts[$threads]})
    if [ "$threads" = default ]; then
        bare=-
        ratio=-
    else
        # shellcheck disable=SC2086
        bare=$(median ${bares[$threads]})
        ratio=$(awk -v w="$walk" -v b="$bare" 'BEGIN { printf "%.2f", w / b }')
    fi
    printf '%8s %10s %10s %10s %10s %10s\n' "$threads" "$walk" "$convert" "$bare" "$ratio" \
        "$(awk -v w="$walk" -v b="$best" 'BEGIN { printf "%.2f", w / b }')"
done
# shellcheck disable=SC2086
awk -v w="$(median ${walks[default]})" -v c="$(median ${converts[default]})" -v b="$best" 'BEGIN {
    printf "default: walk %.2fx the best bare walk (at %s or %s threads), completion %.2fx the walk\n",
        w / b, "'"$processors"'", "'"$((2 * processors))"'", c / w
}'
