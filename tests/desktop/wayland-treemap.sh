#!/usr/bin/env bash
# Starts Orvane as a native Wayland client under a headless sway and checks that it shows the treemap
# of a folder: its window is an xdg-shell surface (no XWayland is involved: there is no DISPLAY), and
# a screenshot taken with grim, once it stands still, is mostly the colours of the tiles. The
# screenshot is saved as a PNG artefact. sway refuses to run as root: as root, sway and Orvane run as
# nobody, with a runtime folder of the test's own. Exits 77 (skipped) where sway cannot start.
# Usage: wayland-treemap.sh <orvane executable> <output png>
set -uo pipefail
orvane=$1 output=$2

for tool in sway swaymsg grim setpriv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/install-deps.sh)"; exit 77; }
done

scratch=$(mktemp -d -p /var/tmp)
chmod 755 "$scratch"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$scratch"
}
trap cleanup EXIT

runtime="$scratch/runtime"
mkdir -m 700 "$runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$runtime"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# Nothing of this session's display, bus or home reaches the compositor or Orvane.
session=(env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" LC_ALL=en_US.UTF-8 TZ=UTC)
run() { "${as_user[@]}" "${session[@]}" "$@"; }
# In the background, started directly rather than through a function's subshell, so that the pid kept
# for the clean-up is the program's own.
start() {
    "${as_user[@]}" "${session[@]}" "$@" &
    pids+=($!)
}

# Preallocated files on disk: they occupy their length without a byte written.
tree="$scratch/Projects"
for entry in Videos/holiday.mkv:300M Photos/beach.raw:140M Music/album.flac:90M archive.zip:60M; do
    file="$tree/${entry%%:*}"
    mkdir -p "$(dirname "$file")"
    fallocate -l "${entry##*:}" "$file"
done
chmod -R a+rX "$tree"

cat >"$scratch/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1200x800
default_border none
CONF
chmod 644 "$scratch/sway.conf"
start WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$scratch/sway.conf" >"$scratch/sway.log" 2>&1
socket=""
for _ in $(seq 1 50); do
    socket=$(cd "$runtime" && ls wayland-* 2>/dev/null | grep -v lock | head -n1)
    [ -n "$socket" ] && break
    sleep 0.2
done
if [ -z "$socket" ]; then
    echo "SKIP: sway did not start here:"
    tail -n 5 "$scratch/sway.log"
    exit 77
fi
swaysock=$(ls "$runtime"/sway-ipc.*.sock | head -n1)

start WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$orvane" "$tree" >"$scratch/orvane.log" 2>&1

# The window, as the compositor knows it.
shell=""
for _ in $(seq 1 150); do
    shell=$(run SWAYSOCK="$swaysock" swaymsg -t get_tree |
        grep -A3 '"app_id": "io.github.orvane.Orvane"' | sed -n 's/.*"shell": "\([a-z_]*\)".*/\1/p')
    [ -n "$shell" ] && break
    sleep 0.2
done
if [ -z "$shell" ]; then
    echo "FAIL: no Orvane window appeared under sway:"
    cat "$scratch/orvane.log"
    exit 1
fi
[ "$shell" = xdg_shell ] || { echo "FAIL: Orvane's window is a $shell surface, not a native one"; exit 1; }

# The progress screen spins; the untouched treemap screen stands still.
pixels() { /usr/bin/convert "$1" rgba:-; }
shoot() { run WAYLAND_DISPLAY="$socket" grim "$runtime/shot.png" && cp "$runtime/shot.png" "$1"; }
shoot "$scratch/previous.png" || { echo "FAIL: grim took no screenshot"; exit 1; }
still=""
for _ in $(seq 1 60); do
    sleep 0.5
    shoot "$scratch/current.png"
    if cmp -s <(pixels "$scratch/previous.png") <(pixels "$scratch/current.png"); then
        still=yes
        break
    fi
    mv "$scratch/current.png" "$scratch/previous.png"
done
[ -n "$still" ] || { echo "FAIL: the window never stood still"; exit 1; }
mkdir -p "$(dirname "$output")" && cp "$scratch/current.png" "$output"

# The tiles are saturated colours; the start and progress screens are nearly grey (a few per cent).
coloured=$(/usr/bin/convert "$scratch/current.png" -colorspace HSB -channel G -separate +channel \
    -threshold 30% -format '%[fx:mean]' info:)
echo "native Wayland window ($shell), $coloured of the screen in the tiles' colours, saved $output"
if ! awk -v share="$coloured" 'BEGIN { exit !(share > 0.25) }'; then
    echo "FAIL: the screen shows no treemap"
    exit 1
fi
