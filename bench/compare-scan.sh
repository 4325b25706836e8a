#!/usr/bin/env bash
# Compares the scanner's walk with a bare single-threaded fts walk (fts-walk) and with du -sx on one
# folder, with a warm cache: a warm-up run of each, then 7 rounds of the three in turn. Prints the
# median of each, the ratios of the scanner's median to the others', and checks the scanner's
# totalBytes against the sum of st_size of the regular files that find lists.
#   scan-bench: the walker's own duration (walkSeconds); fts-walk: its own timing around the walk;
#   du: the wall time of the process (includes its start, about a millisecond).
# Usage: bench/compare-scan.sh PATH   (binaries from $BUILD_DIR/bench, BUILD_DIR defaulting to build)
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PATH" >&2
    exit 2
fi
path=$1
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../build}
scanBench=$build/bench/scan-bench
ftsWalk=$build/bench/fts-walk
rounds=7

# The value of a numeric field of a one-line JSON object.
field() {
    sed -n "s/.*\"$1\": \([0-9.]*\).*/\1/p"
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

timeDu() {
    local start end
    start=$(date +%s.%N)
    du -sx "$path" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

"$scanBench" "$path" >/dev/null 2>&1
"$ftsWalk" "$path" >/dev/null
timeDu >/dev/null

scanTimes=()
ftsTimes=()
duTimes=()
for _ in $(seq "$rounds"); do
    scanLine=$("$scanBench" "$path" 2>/dev/null | tail -n 1)
    scanTimes+=("$(field walkSeconds <<<"$scanLine")")
    ftsLine=$("$ftsWalk" "$path")
    ftsTimes+=("$(field seconds <<<"$ftsLine")")
    duTimes+=("$(timeDu)")
done

scan=$(median "${scanTimes[@]}")
fts=$(median "${ftsTimes[@]}")
du=$(median "${duTimes[@]}")
echo "scan-bench: $scanLine"
echo "fts-walk:   $ftsLine"
echo "median of $rounds: scanner walk ${scan} s, fts walk ${fts} s, du -sx ${du} s"
awk -v s="$scan" -v f="$fts" -v d="$du" 'BEGIN { printf "scanner / fts: %.2fx, scanner / du -sx: %.2fx\n", s / f, s / d }'

scanBytes=$(field totalBytes <<<"$scanLine")
findBytes=$(find "$path" -xdev -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f\n", s }')
if [ "$scanBytes" = "$findBytes" ]; then
    echo "totalBytes $scanBytes equals the sum of st_size from find"
else
    echo "totalBytes $scanBytes differs from the sum of st_size from find, $findBytes (unreadable parts?)"
fi
