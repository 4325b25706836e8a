# shellcheck shell=bash
# Shell functions the benchmark scripts share; sourced, not run.

# The value of a numeric field of a one-line JSON object.
field() {
    sed -n "s/.*\"$1\": \([0-9.]*\).*/\1/p"
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Drops the page cache, dentries and inodes when the sourcing script's $cold is 1 (needs root).
dropCaches() {
    # shellcheck disable=SC2154
    if [ "$cold" = 1 ]; then
        sync
        echo 3 >/proc/sys/vm/drop_caches
    fi
}
