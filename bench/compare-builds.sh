#!/usr/bin/env bash
# Compares the walk of two builds of scan-bench on one folder: a baseline (say, built from main) and
# the build under test. After a warm-up run of each, every round runs the baseline and then the other,
# for the parallel walker and for the sequential reference walk, so that the load of a shared machine
# falls on both alike; prints the median walkSeconds of each and the ratio of the medians (below 1:
# the build under test walks faster).
# Usage: bench/compare-builds.sh [--rounds N] BASELINE_SCAN_BENCH SCAN_BENCH PATH
set -euo pipefail

rounds=15
if [ "${1:-}" = --rounds ]; then
    rounds=$2
    shift 2
fi
if [ $# -ne 3 ]; then
    echo "usage: $0 [--rounds N] BASELINE_SCAN_BENCH SCAN_BENCH PATH" >&2
    exit 2
fi
baseline=$1
tested=$2
path=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=bench-functions.sh
. "$here/bench-functions.sh"

walkSeconds() {
    "$@" 2>/dev/null | tail -n 1 | field walkSeconds
}

for walker in parallel sequential; do
    options=()
    [ "$walker" = sequential ] && options=(--sequential)
    walkSeconds "$baseline" "${options[@]}" "$path" >/dev/null
    walkSeconds "$tested" "${options[@]}" "$path" >/dev/null
    before=()
    after=()
    for _ in $(seq "$rounds"); do
        before+=("$(walkSeconds "$baseline" "${options[@]}" "$path")")
        after+=("$(walkSeconds "$tested" "${options[@]}" "$path")")
    done
    medianBefore=$(median "${before[@]}")
    medianAfter=$(median "${after[@]}")
    echo "$walker: baseline $medianBefore s, tested $medianAfter s, ratio" \
        "$(awk -v a="$medianAfter" -v b="$medianBefore" 'BEGIN { printf "%.3f", a / b }')" \
        "(medians of $rounds rounds each)"
done
