#!/usr/bin/env bash
# "Scan as Administrator" for real: pkexec, polkitd and a system bus of this test's own, in a mount
# namespace of its own, so that the machine's bus, polkit actions and rules are never touched. The
# real executable runs under Xvfb as an ordinary user ("nobody") on a folder with a 0700 folder of
# root's inside; a local polkit rule lets that user run Orvane's action without a password. The
# AT-SPI client presses "Scan as Administrator" as a screen reader would: first while the rule still
# refuses (the button's line then says so and the tree stays), then once it allows, and finds the
# root-only folder's files among the treemap's tiles. Screenshots of the notice, the refusal and the
# result are kept.
# Skips (exit 77) and says why where it cannot run: not root, no mount namespace, no bus or polkitd.
# Usage: administrator-scan.sh ORVANE HELPER TESTS-DIR ARTIFACT-DIR
set -u

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    exit 1
}

[ $# -eq 4 ] || fail "usage: administrator-scan.sh ORVANE HELPER TESTS-DIR ARTIFACT-DIR"
orvane=$1
helper=$2
tests=$3
artifacts=$4

[ "$(id -u)" -eq 0 ] || skip "needs root: it starts its own polkitd and system bus"
for program in /usr/bin/pkexec /usr/lib/polkit-1/polkitd dbus-daemon dbus-run-session Xvfb setpriv unshare \
    /usr/libexec/at-spi-bus-launcher /usr/bin/python3 import; do
    command -v "$program" >/dev/null || skip "$program is missing: run scripts/install-deps.sh"
done

# Everything below runs in a private mount namespace: bind mounts end with it.
if [ "${ORVANE_PRIVATE_NAMESPACE:-}" != 1 ]; then
    ORVANE_PRIVATE_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@" ||
        skip "cannot make a mount namespace"
fi

scratch=$(mktemp -d /tmp/orvane-pkexec-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"

# An installation of its own: the window finds the helper beside it, the action names that helper.
prefix=$scratch/prefix
mkdir -p "$prefix/bin" "$prefix/libexec/orvane"
cp "$orvane" "$prefix/bin/orvane"
cp "$helper" "$prefix/libexec/orvane/orvane-scan-helper"

# The folder to scan: open.bin for anyone, secret/ for root only.
tree=$scratch/tree
mkdir -p "$tree/secret"
head -c 1000000 /dev/zero >"$tree/open.bin"
head -c 3000000 /dev/zero >"$tree/secret/root-only.bin"
head -c 2000000 /dev/zero >"$tree/secret/also-root-only.bin"
chmod 755 "$tree"
chmod 700 "$tree/secret"

# The system bus, polkit's actions and rules, each replaced in this namespace only.
mkdir -p "$scratch/bus" "$scratch/actions" "$scratch/rules"
cat >"$scratch/system.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$scratch/bus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
cp /usr/share/polkit-1/actions/* "$scratch/actions/" 2>/dev/null
sed "s|@ORVANE_SCAN_HELPER_PATH@|$prefix/libexec/orvane/orvane-scan-helper|" \
    "$tests/../data/polkit/io.github.orvane.Orvane.scan.policy.in" >"$scratch/actions/io.github.orvane.Orvane.scan.policy"
# The test user may once the file "allow" exists in the scratch folder, and may not before.
cat >"$scratch/rules/00-orvane-test.rules" <<EOF
polkit.addRule(function(action, subject) {
    if (action.id != "io.github.orvane.Orvane.scan" || subject.user != "nobody")
        return polkit.Result.NOT_HANDLED;
    try {
        polkit.spawn(["/usr/bin/test", "-e", "$scratch/allow"]);
        return polkit.Result.YES;
    } catch (notYet) {
        return polkit.Result.NO;
    }
});
EOF
chown -R polkitd "$scratch/rules" 2>/dev/null
mkdir -p /run/dbus
mount --bind "$scratch/bus" /run/dbus || skip "cannot put a bus of its own at /run/dbus"
mount --bind "$scratch/actions" /usr/share/polkit-1/actions || skip "cannot replace polkit's actions"
mount --bind "$scratch/rules" /etc/polkit-1/rules.d || skip "cannot replace polkit's rules"

dbus-daemon --config-file="$scratch/system.conf" --nofork --nopidfile 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do
    [ -S /run/dbus/system_bus_socket ] && break
    sleep 0.1
done
[ -S /run/dbus/system_bus_socket ] || skip "the private system bus did not start"
/usr/lib/polkit-1/polkitd --no-debug 2>"$scratch/polkitd.log" &
pids+=($!)
polkit_up=0
for _ in $(seq 100); do
    if dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q 'true'; then
        polkit_up=1
        break
    fi
    sleep 0.1
done
[ "$polkit_up" = 1 ] || skip "polkitd did not start on the private bus: $(cat "$scratch/polkitd.log")"

# A display that the test user may use.
fifo=$scratch/xvfb-display
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp -noreset -ac 3>"$fifo" >/dev/null 2>&1 &
pids+=($!)
display=""
read -r -t 20 display <"$fifo"
[ -n "$display" ] || fail "Xvfb did not start"

home=$scratch/home
mkdir -p "$home" "$scratch/run"
chmod 700 "$scratch/run"
chown 65534:65534 "$home" "$scratch/run"
mkdir -p "$artifacts"

# The desktop side, as the test user: its own session bus, the accessibility bus, the window and the
# client.
cat >"$scratch/session.sh" <<'EOF'
#!/usr/bin/env bash
set -u
scratch=$1 tests=$2
client() { /usr/bin/python3 "$tests/x11/atspi-client.py" Orvane "$@"; }
# Polls the accessible tree until `pattern` is in it; false after `seconds`.
wait_for() {
    local pattern=$1 seconds=$2
    for _ in $(seq $((seconds * 5))); do
        client tree 2>/dev/null | grep -q -- "$pattern" && return 0
        sleep 0.2
    done
    return 1
}
/usr/libexec/at-spi-bus-launcher --launch-immediately &
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$scratch/prefix/bin/orvane" "$scratch/tree" 2>"$scratch/orvane.log" &
wait_for '"name": "Scan as Administrator"' 60 || { echo "no Scan as Administrator button"; exit 1; }
# The folder of root's is there, empty, and its files are not.
wait_for '"name": "secret, ' 5 || { echo "no row of the root-only folder"; exit 1; }
client tree | grep -q -- 'root-only.bin' && { echo "the user's own scan read the root-only folder"; exit 1; }
wait_for '"name": "1 folder could not be read.' 1 || { echo "no notice"; exit 1; }
sleep 0.5
import -window root "$scratch/notice.png"
# Refused: the button's line says why, and the tree stays as it was.
client press "Scan as Administrator" || { echo "could not press the button"; exit 1; }
wait_for '"name": "Not allowed to scan as administrator"' 30 || { echo "no refusal shown"; client tree; exit 1; }
client tree | grep -q -- 'root-only.bin' && { echo "a refused scan changed the tree"; exit 1; }
sleep 0.5
import -window root "$scratch/refused.png"
: >"$scratch/allow"
client press "Scan as Administrator" || { echo "could not press the button again"; exit 1; }
# The tiles of the root-only folder's files, read from the window as the user sees them.
wait_for '"name": "root-only.bin' 60 || { echo "the root-only files never appeared"; client tree; exit 1; }
wait_for '"name": "also-root-only.bin' 5 || { echo "only some root-only files appeared"; exit 1; }
wait_for '"name": "Scan as Administrator"' 1 && { echo "the notice is still there"; exit 1; }
sleep 0.5
import -window root "$scratch/result.png"
exit 0
EOF
chmod 755 "$scratch/session.sh"
chown 65534:65534 "$scratch"
setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i HOME="$home" XDG_RUNTIME_DIR="$scratch/run" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
    LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC PATH=/usr/bin:/bin \
    dbus-run-session --config-file="$tests/session.conf" -- "$scratch/session.sh" "$scratch" "$tests" \
    >"$scratch/session.log" 2>&1
status=$?
cp "$scratch/notice.png" "$artifacts/administrator-notice.png" 2>/dev/null
cp "$scratch/refused.png" "$artifacts/administrator-refused.png" 2>/dev/null
cp "$scratch/result.png" "$artifacts/administrator-result.png" 2>/dev/null
if [ "$status" -ne 0 ]; then
    cat "$scratch/session.log" "$scratch/orvane.log" "$scratch/polkitd.log" 2>/dev/null | tail -40
    fail "the administrator's scan did not bring the root-only files"
fi
echo "PASS: the root-only folder's files came through pkexec and the helper"
