#!/usr/bin/env bash
# Starts Orvane on a small folder at scale 1 and at scale 2 (QT_SCALE_FACTOR), each time waits
# until the treemap screen stands still, checks that the window at scale 2 is exactly twice as
# large as at scale 1 (nothing laid out at half size) and saves it as a PNG artefact.
# Usage (under run-with-display.sh, on a screen large enough):
#   hidpi-screenshot.sh <orvane executable> <output png>
set -uo pipefail
orvane=$1 output=$2

# Disk-backed: the files below really occupy their length (a sparse file would count nothing), which
# on a memory-backed /tmp would take memory.
scratch=$(mktemp -d -p /var/tmp)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
# Orvane's settings and Qt's go to the scratch folder, not the user's home.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"

# Preallocated files: they occupy their length without a byte written, for as long as the test runs.
tree="$scratch/Projects"
for entry in Videos/holiday.mkv:900M Videos/talk.webm:260M Photos/2023/beach.raw:140M \
    Photos/2023/city.raw:95M Photos/2024/family.raw:180M Music/album.flac:120M Music/single.flac:45M \
    Code/orvane/build.tar:210M Code/notes.txt:30M Downloads/installer.iso:420M archive.zip:160M; do
    file="$tree/${entry%%:*}"
    mkdir -p "$(dirname "$file")"
    fallocate -l "${entry##*:}" "$file"
done

# The pointer rests off the window, so no tile is hovered and no tooltip opens.
read -r screen_width screen_height <<<"$(xdotool getdisplaygeometry)"
xdotool mousemove $((screen_width - 1)) $((screen_height - 1))

pixels() { /usr/bin/convert "$1" rgba:-; }

# Starts Orvane at the given scale and waits until its window stands still: the start and
# progress screens animate, the untouched treemap screen does not. Sets window, WIDTH, HEIGHT
# and leaves the last capture in $scratch/current.png.
show_at_scale() {
    QT_SCALE_FACTOR=$1 "$orvane" "$tree" &
    pid=$!
    # Qt leaves WM_NAME empty without a window manager; the class is the application name.
    window=$(timeout 30 xdotool search --sync --onlyvisible --class '^Orvane$' | head -n1)
    [ -n "$window" ] || { echo "FAIL: no Orvane window appeared at scale $1"; return 1; }
    /usr/bin/import -window "$window" "$scratch/previous.png"
    for _ in $(seq 1 60); do
        sleep 0.5
        /usr/bin/import -window "$window" "$scratch/current.png"
        if cmp -s <(pixels "$scratch/previous.png") <(pixels "$scratch/current.png"); then
            eval "$(xdotool getwindowgeometry --shell "$window")"
            return 0
        fi
        mv "$scratch/current.png" "$scratch/previous.png"
    done
    echo "FAIL: the window never stood still at scale $1"
    return 1
}

quit() {
    kill "$pid" && wait "$pid" 2>/dev/null
    pid=""
}

show_at_scale 1 || exit 1
base="${WIDTH}x${HEIGHT}"
quit

show_at_scale 2 || exit 1
doubled="${WIDTH}x${HEIGHT}"
mkdir -p "$(dirname "$output")" && cp "$scratch/current.png" "$output"
echo "scale 1: $base pixels, scale 2: $doubled pixels, saved $output"

if [ "$doubled" != "$((2 * ${base%x*}))x$((2 * ${base#*x}))" ]; then
    echo "FAIL: at scale 2 the window is $doubled pixels, not twice $base"
    exit 1
fi
if [ "$WIDTH" -gt "$screen_width" ] || [ "$HEIGHT" -gt "$screen_height" ]; then
    echo "FAIL: the $doubled window does not fit the ${screen_width}x${screen_height} screen"
    exit 1
fi
