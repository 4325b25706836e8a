#!/usr/bin/env bash
# Runs one command under its own Xvfb server and private session bus, then stops both.
# Usage: run-with-display.sh <command> [args...]
# XVFB_SCREEN sets the screen's size and depth (default 1600x1200x24).
set -u

# Xvfb picks a free display itself and reports it once it listens: a display chosen here by looking
# for free lock files would race with other tests starting at the same moment.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1600x1200x24}" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT

for _ in $(seq 1 200); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
number=$(head -n1 "$display_file")
[ -n "$number" ] || { echo "run-with-display: Xvfb did not start" >&2; exit 1; }
display=":${number}"

export DISPLAY="$display"
export QT_QPA_PLATFORM=xcb
dbus-run-session -- "$@"
