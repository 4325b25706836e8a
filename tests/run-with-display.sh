#!/usr/bin/env bash
# Runs one command under its own Xvfb server and private session bus (tests/session.conf), then
# stops both.
# Usage: run-with-display.sh <command> [args...]
# XVFB_SCREEN sets the screen's size and depth (default 1600x1200x24).
set -u

# Xvfb picks a free display itself and writes its number once it accepts connections, so
# tests running side by side never race for the same display. -noreset: by default the server
# resets whenever its last client leaves, and a client connecting during the reset is refused
# (a test that starts the application again, or runs xdotool after xdotool, hits that window).
fifo=$(mktemp -u /tmp/orvane-xvfb-XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1600x1200x24}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$fifo"' EXIT

display=""
read -r -t 20 display <"$fifo"
[ -n "$display" ] || { echo "run-with-display: Xvfb did not start" >&2; exit 1; }

export DISPLAY=":${display}"
export QT_QPA_PLATFORM=xcb
# The tests' own bus configuration: no service directories, so no real service starts on demand.
dbus-run-session --config-file="$(dirname "$0")/session.conf" -- "$@"
