#!/usr/bin/env bash
# Builds the Debian package from a build tree into a scratch folder, unpacks it with dpkg -x and
# checks what a user's system gets: exactly the expected files, a stripped executable, icons of
# the right pixel sizes, a launcher that claims no type beside "Open with Orvane" entries for the
# file managers, a manual page that man renders, the copyright file, a metainfo tree that
# validates, and a Depends line that names the runtime pieces and that installed Debian packages
# satisfy.
# Usage: check-package.sh <build dir> <application id> <project version>
set -uo pipefail
build_dir=$1 app_id=$2 version=$3
icon_sizes=(16 24 32 48 64 128 256 512)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    find "$scratch/out" -name PreinstallOutput.log -exec tail -n 30 {} +
    echo "FAIL: cpack could not build the package"
    exit 1
fi
deb="$scratch/out/orvane_${version}-1_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$scratch/out"; echo "FAIL: no package named $(basename "$deb")"; exit 1; }
root="$scratch/root"
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x cannot unpack the package"; exit 1; }

# Contents: every file is expected, none is missing.
expected=(
    usr/bin/orvane
    usr/libexec/orvane/orvane-scan-helper
    "usr/share/polkit-1/actions/$app_id.scan.policy"
    "usr/share/applications/$app_id.desktop"
    "usr/share/metainfo/$app_id.metainfo.xml"
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    usr/share/kio/servicemenus/orvane-open-folder.desktop
    usr/share/nemo/actions/orvane-open-folder.nemo_action
    usr/share/man/man1/orvane.1.gz
    usr/share/doc/orvane/copyright
)
for size in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$actual" != "$wanted" ]; then
    fail "the package's files differ from the expected ones (< expected, > packaged):"
    diff <(echo "$wanted") <(echo "$actual") | grep '^[<>]'
fi

[ -x "$root/usr/bin/orvane" ] || fail "usr/bin/orvane is not executable"
[ -x "$root/usr/libexec/orvane/orvane-scan-helper" ] || fail "the scan helper is not executable"
grep -qF '<annotate key="org.freedesktop.policykit.exec.path">/usr/libexec/orvane/orvane-scan-helper</annotate>' \
    "$root/usr/share/polkit-1/actions/$app_id.scan.policy" || fail "the polkit action names another helper"
grep -qF '<allow_active>auth_admin_keep</allow_active>' "$root/usr/share/polkit-1/actions/$app_id.scan.policy" ||
    fail "the polkit action does not keep the authorization"
file -b "$root/usr/bin/orvane" | grep -q ', stripped' || fail "usr/bin/orvane still carries its symbols"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
    local b
    read -r -a b <<<"$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
for size in "${icon_sizes[@]}"; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$png" ] || continue
    got=$(png_size "$png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got pixels"
done

# The launcher: started with one folder, and never the desktop's opener of folders (it claims no
# type); the file managers' own menus offer "Open with Orvane" instead.
desktop="$root/usr/share/applications/$app_id.desktop"
for line in 'Exec=orvane %f' "Icon=$app_id" 'GenericName=Disk Usage Analyzer'; do
    grep -qxF "$line" "$desktop" || fail "the launcher lacks the line '$line'"
done
grep -q '^MimeType=' "$desktop" && fail "the launcher claims a type: $(grep '^MimeType=' "$desktop")"
grep -qxF 'Exec=orvane %f' "$root/usr/share/kio/servicemenus/orvane-open-folder.desktop" ||
    fail "Dolphin's service menu does not start orvane with the folder"
grep -qxF 'Exec=orvane %F' "$root/usr/share/nemo/actions/orvane-open-folder.nemo_action" ||
    fail "Nemo's action does not start orvane with the folder"
categories=";$(sed -n 's/^Categories=//p' "$desktop")"
for category in System Filesystem; do
    [[ "$categories" == *";$category;"* ]] || fail "the launcher's categories lack $category"
done

# The manual page: compressed as Debian wants it (gzip -9 -n: no name, no time stamp), rendered by
# man without a warning, and in step with the packaged executable's version and options.
page="$root/usr/share/man/man1/orvane.1.gz"
if [ -f "$page" ]; then
    read -r -a header <<<"$(od -An -tu1 -N10 "$page")"
    [ "${header[0]}-${header[1]}" = "31-139" ] || fail "orvane.1.gz is not gzip data"
    (((header[3] & 8) == 0)) || fail "orvane.1.gz keeps the original file name (gzip without -n)"
    [ "${header[4]}${header[5]}${header[6]}${header[7]}" = "0000" ] || fail "orvane.1.gz keeps a time stamp (gzip without -n)"
    [ "${header[8]}" = "2" ] || fail "orvane.1.gz is not compressed at the highest level (gzip -9)"
    rendered=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$scratch/man.log")
    if [ -s "$scratch/man.log" ]; then
        cat "$scratch/man.log"
        fail "man warns about the manual page"
    fi
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS'; do
        grep -qx "$section" <<<"$rendered" || fail "the manual page has no $section section"
    done
    grep -q 'orvane \[OPTION\]\.\.\. \[FOLDER\]' <<<"$rendered" || fail "the manual page's synopsis is not 'orvane [OPTION]... [FOLDER]'"
    version_line=$("$root/usr/bin/orvane" --version)
    grep -qF "$version_line" <<<"$rendered" || fail "the manual page is not of '$version_line'"
    while read -r option; do
        grep -qF -- "$option" <<<"$rendered" || fail "the manual page does not describe $option"
    done < <("$root/usr/bin/orvane" --help | grep -o -E -- '--?[a-z][a-z-]*' | sort -u)
else
    fail "the package has no manual page"
fi

# The copyright file in Debian's machine-readable format, naming the licence.
copyright="$root/usr/share/doc/orvane/copyright"
if [ -f "$copyright" ]; then
    [ "$(head -n1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
        fail "the copyright file is not in the machine-readable format"
    grep -qxF 'License: GPL-3.0-or-later' "$copyright" || fail "the copyright file does not name GPL-3.0-or-later"
fi

# The installed tree as a whole: the metainfo finds its launcher.
appstreamcli validate-tree --no-net "$root" >"$scratch/tree.log" 2>&1 || {
    cat "$scratch/tree.log"
    fail "appstreamcli rejects the installed tree"
}

# Depends names the Qt libraries, the SVG icon engine, the icon theme, GIO and xdg-utils ...
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=" $(echo "$depends" | sed -E 's/[,|]/\n/g' | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | tr '\n' ' ') "
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libqt6svg6 libglib2.0-0 breeze-icon-theme xdg-utils; do
    [[ "$names" == *" $needed "* ]] || fail "Depends does not name $needed"
done

# ... and every group of alternatives is met by a package installed on this Debian system.
satisfied() {
    local alternative name relation installed
    local -a alternatives
    IFS='|' read -r -a alternatives <<<"$1"
    for alternative in "${alternatives[@]}"; do
        name=$(echo "$alternative" | sed -E 's/\(.*\)//; s/ //g')
        relation=$(echo "$alternative" | sed -nE 's/.*\((.*)\).*/\1/p')
        installed=$(dpkg-query -W -f='${db:Status-Status} ${Version}\n' "$name" 2>/dev/null | awk '$1 == "installed" { print $2; exit }')
        [ -n "$installed" ] || continue
        [ -z "$relation" ] && return 0
        # shellcheck disable=SC2086 # the relation is an operator and a version
        dpkg --compare-versions "$installed" $relation && return 0
    done
    return 1
}
IFS=',' read -r -a groups <<<"$depends"
for group in "${groups[@]}"; do
    satisfied "$group" || fail "no installed package meets the dependency '$(echo "$group" | sed -E 's/^ +//')'"
done

[ "$failures" -eq 0 ] || exit 1
echo "the package $(basename "$deb") is complete"
