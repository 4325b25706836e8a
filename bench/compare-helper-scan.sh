#!/usr/bin/env bash
# Compares a scan through the scan helper (its stream read back as the window reads it) with the
# window's own scan of the same folder: after a warm-up of each, every round runs both in turn, so that
# the load of a shared machine falls on both alike. Prints the medians of the time to the finished tree
# (walk, or helper run and stream, plus completing the tree) and of peak memory, the window's side and
# the helper's, and their ratios to the own scan's.
# Usage: bench/compare-helper-scan.sh [--rounds N] PATH   (binaries from $BUILD_DIR, default build)
set -euo pipefail

rounds=9
if [ "${1:-}" = --rounds ]; then
    rounds=$2
    shift 2
fi
if [ $# -ne 1 ]; then
    echo "usage: $0 [--rounds N] PATH" >&2
    exit 2
fi
path=$1
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../build}
scanBench=$build/bench/scan-bench
helper=$build/src/helper/orvane-scan-helper

field() {
    sed -n "s/.*\"$1\": \([0-9.]*\).*/\1/p"
}
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
total() {
    awk -v w="$(field walkSeconds <<<"$1")" -v c="$(field convertSeconds <<<"$1")" 'BEGIN { printf "%.6f\n", w + c }'
}

"$scanBench" "$path" >/dev/null 2>&1
"$scanBench" --helper "$helper" "$path" >/dev/null 2>&1

ownTimes=() helperTimes=() ownRss=() windowRss=() helperRss=()
for _ in $(seq "$rounds"); do
    own=$("$scanBench" "$path" 2>/dev/null | tail -n 1)
    through=$("$scanBench" --helper "$helper" "$path" 2>/dev/null | tail -n 1)
    ownTimes+=("$(total "$own")")
    helperTimes+=("$(total "$through")")
    ownRss+=("$(field peakRssBytes <<<"$own")")
    windowRss+=("$(field peakRssBytes <<<"$through")")
    helperRss+=("$(field helperPeakRssBytes <<<"$through")")
done

ownTime=$(median "${ownTimes[@]}")
helperTime=$(median "${helperTimes[@]}")
ownPeak=$(median "${ownRss[@]}")
window=$(median "${windowRss[@]}")
helperPeak=$(median "${helperRss[@]}")
echo "own scan:     $own"
echo "through the helper: $through"
awk -v ot="$ownTime" -v ht="$helperTime" -v o="$ownPeak" -v w="$window" -v h="$helperPeak" -v n="$rounds" 'BEGIN {
    printf "median of %d: own scan %.3f s, %.1f MB; through the helper %.3f s (%.2fx), window %.1f MB (%.2fx), helper %.1f MB (%.2fx)\n",
        n, ot, o / 1e6, ht, ht / ot, w / 1e6, w / o, h / 1e6, h / o
}'
