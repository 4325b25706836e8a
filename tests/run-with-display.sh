#!/usr/bin/env bash
# Runs one command under its own Xvfb server and private session bus, then stops both.
# Usage: run-with-display.sh <command> [args...]
# XVFB_SCREEN sets the screen's size and depth (default 1600x1200x24).
set -u

display=""
for n in $(seq 90 190); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
        display=":${n}"
        break
    fi
done
[ -n "$display" ] || { echo "run-with-display: no free X display" >&2; exit 1; }

Xvfb "$display" -screen 0 "${XVFB_SCREEN:-1600x1200x24}" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT

for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.05
done

export DISPLAY="$display"
export QT_QPA_PLATFORM=xcb
dbus-run-session -- "$@"
