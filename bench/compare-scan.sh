#!/usr/bin/env bash
# Compares the scanner's walk with a bare single-threaded fts walk (fts-walk), a bare 2-thread walk on
# getdents64 and fstatat that keeps nothing (bare-walk: the floor for a parallel walk here), du -sx,
# gdu -n (a parallel scanner) and ncdu keeping its tree (ncdu-scan.py) on one folder. After a warm-up run of
# each (warm mode), every round runs all of them in turn, so that the load of a shared machine falls
# on all alike; prints the median of each, the ratios of the medians to the fts walk's and the
# scanner's to gdu's and ncdu's, peak RSS per item of the scanner and of ncdu (in all, and above what
# each takes for a one-file folder), and checks the scanner's totalBytes against the sum, over the
# distinct regular files that find lists, of the smaller of st_size and st_blocks x 512.
#   scan-bench: the walker's own duration (walkSeconds); fts-walk, bare-walk: their own timing;
#   du, gdu: the wall time of the process (includes its start, about a millisecond);
#   ncdu: from its start to its browser showing the finished scan. The processor time of the scanner's
#   walk (all its threads) and of the fts walk is printed too.
# --cold drops the page cache, dentries and inodes before every run (needs root; it slows every
# other program on the machine for a moment, so use few rounds). --priority (root) gives this script's
# scheduling group, and so every program it compares, the highest weight: on a machine busy with other
# sessions each session's group otherwise gets an equal share of the processors, however many threads
# it runs, and the other sessions set the pace. gdu, ncdu and GNU time (which measures ncdu's own peak
# RSS) are installed with apt when missing: they are benchmark peers, not dependencies of the
# application.
# Usage: bench/compare-scan.sh [--cold] [--priority] [--rounds N] [--threads N] PATH
#   (binaries from $BUILD_DIR/bench, BUILD_DIR defaulting to build)
set -euo pipefail

cold=0
priority=0
rounds=
threads=()
while [ $# -gt 1 ]; do
    case $1 in
    --cold) cold=1 ;;
    --priority) priority=1 ;;
    --rounds) rounds=$2; shift ;;
    --threads) threads=(--threads "$2"); shift ;;
    *) break ;;
    esac
    shift
done
if [ $# -ne 1 ]; then
    echo "usage: $0 [--cold] [--priority] [--rounds N] [--threads N] PATH" >&2
    exit 2
fi
path=$1
rounds=${rounds:-$([ "$cold" = 1 ] && echo 3 || echo 7)}
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../build}
scanBench=$build/bench/scan-bench
ftsWalk=$build/bench/fts-walk
bareWalk=$build/bench/bare-walk
ncduScan=$here/ncdu-scan.py

if { [ "$cold" = 1 ] || [ "$priority" = 1 ]; } && [ "$(id -u)" != 0 ]; then
    echo "$0: --cold and --priority need root" >&2
    exit 2
fi
if [ "$priority" = 1 ]; then
    # The group is the whole session's: its weight is given back when the script ends.
    groupNice=$(sed -n 's/.* nice \(-*[0-9]*\)$/\1/p' /proc/$$/autogroup)
    trap 'echo "$groupNice" >/proc/$$/autogroup' EXIT
    echo -20 >/proc/$$/autogroup
    renice -n -20 -p $$ >/dev/null
fi
if ! command -v gdu >/dev/null || ! command -v ncdu >/dev/null || ! [ -x /usr/bin/time ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "$0: gdu, ncdu or GNU time are missing; install them (apt-get install gdu ncdu time) or run as root" >&2
        exit 2
    fi
    apt-get install -y gdu ncdu time >/dev/null
fi

# shellcheck source-path=SCRIPTDIR source=bench-functions.sh
. "$here/bench-functions.sh"

# Wall time of a command, in seconds.
timeOf() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

if [ "$cold" = 0 ]; then
    "$scanBench" "${threads[@]}" "$path" >/dev/null 2>&1
    "$ftsWalk" "$path" >/dev/null
    "$bareWalk" "$path" >/dev/null
    timeOf du -sx "$path" >/dev/null
    timeOf gdu -n -x -p "$path" >/dev/null
    "$ncduScan" "$path" >/dev/null
fi

scanTimes=()
ftsTimes=()
bareTimes=()
duTimes=()
gduTimes=()
ncduTimes=()
scanRss=()
ncduRss=()
scanCpu=()
ftsCpu=()
for _ in $(seq "$rounds"); do
    dropCaches
    scanLine=$("$scanBench" "${threads[@]}" "$path" 2>/dev/null | tail -n 1)
    scanTimes+=("$(field walkSeconds <<<"$scanLine")")
    scanRss+=("$(field peakRssBytes <<<"$scanLine")")
    scanCpu+=("$(field walkCpuSeconds <<<"$scanLine")")
    dropCaches
    ftsLine=$("$ftsWalk" "$path")
    ftsTimes+=("$(field seconds <<<"$ftsLine")")
    ftsCpu+=("$(field cpuSeconds <<<"$ftsLine")")
    dropCaches
    bareTimes+=("$(field seconds <<<"$("$bareWalk" "$path")")")
    dropCaches
    duTimes+=("$(timeOf du -sx "$path")")
    dropCaches
    gduTimes+=("$(timeOf gdu -n -x -p "$path")")
    dropCaches
    ncduLine=$("$ncduScan" "$path")
    ncduTimes+=("$(field seconds <<<"$ncduLine")")
    ncduRss+=("$(field peakRssBytes <<<"$ncduLine")")
done

scan=$(median "${scanTimes[@]}")
fts=$(median "${ftsTimes[@]}")
bare=$(median "${bareTimes[@]}")
du=$(median "${duTimes[@]}")
gdu=$(median "${gduTimes[@]}")
ncdu=$(median "${ncduTimes[@]}")
items=$(field items <<<"$scanLine")
echo "scan-bench: $scanLine"
echo "fts-walk:   $ftsLine"
echo "ncdu:       $ncduLine"
echo "$([ "$cold" = 1 ] && echo cold || echo warm) cache, median of $rounds: scanner walk ${scan} s, fts walk ${fts} s," \
    "bare 2-thread walk ${bare} s, du -sx ${du} s, gdu -n ${gdu} s, ncdu ${ncdu} s"
awk -v s="$scan" -v f="$fts" -v b="$bare" -v d="$du" -v g="$gdu" -v n="$ncdu" 'BEGIN {
    printf "to fts: scanner %.2fx, bare 2-thread walk %.2fx, du -sx %.2fx, gdu -n %.2fx, ncdu %.2fx\n",
        s / f, b / f, d / f, g / f, n / f
    printf "scanner to gdu -n: %.2fx, scanner to ncdu: %.2fx\n", s / g, s / n
}'
# Processor time, all threads: what the walks cost, whatever share of the processors they got.
awk -v s="$(median "${scanCpu[@]}")" -v f="$(median "${ftsCpu[@]}")" 'BEGIN {
    printf "processor time (median): scanner walk %.3f s, fts walk %.3f s (%.2fx)\n", s, f, s / f
}'
awk -v s="$(median "${scanRss[@]}")" -v n="$(median "${ncduRss[@]}")" -v i="$items" 'BEGIN {
    printf "peak RSS per item (%d items): scanner %.1f bytes (%.1f MB), ncdu %.1f bytes (%.1f MB)\n",
        i, s / i, s / 1e6, n / i, n / 1e6
}'
# What each takes before it holds anything (the program and its libraries), from a scan of a folder
# with one empty file, and what the tree then costs per item above that.
oneFile=$(mktemp -d)
touch "$oneFile/file"
scanBase=$(field peakRssBytes <<<"$("$scanBench" "$oneFile" 2>/dev/null | tail -n 1)")
ncduBase=$(field peakRssBytes <<<"$("$ncduScan" "$oneFile")")
rm -r "$oneFile"
awk -v s="$(median "${scanRss[@]}")" -v n="$(median "${ncduRss[@]}")" -v sb="$scanBase" -v nb="$ncduBase" \
    -v i="$items" 'BEGIN {
    printf "one-file folder: scanner %.1f MB, ncdu %.1f MB; above that, per item: scanner %.1f bytes, ncdu %.1f bytes\n",
        sb / 1e6, nb / 1e6, (s - sb) / i, (n - nb) / i
}'

# What the files really count: each regular file's data once however many hard links reach it, at the
# smaller of its length and the bytes it occupies (a sparse file counts what it occupies).
scanBytes=$(field totalBytes <<<"$scanLine")
findBytes=$(find "$path" -xdev -type f -printf '%i %s %b\n' |
    awk '!seen[$1]++ { occupied = $3 * 512; s += ($2 < occupied ? $2 : occupied) } END { printf "%.0f\n", s }')
if [ "$scanBytes" = "$findBytes" ]; then
    echo "totalBytes $scanBytes equals the distinct files' sizes from find"
else
    echo "totalBytes $scanBytes differs from the distinct files' sizes from find, $findBytes (unreadable parts?)"
fi
