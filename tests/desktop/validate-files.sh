#!/usr/bin/env bash
# Validates the launcher entry and the AppStream metainfo as a software centre would read them, and
# the file managers' "Open with Orvane" entries as far as a validator applies; checks the licence
# files, that the newest release the metainfo names is the project's version and that its
# screenshots are exactly the images the README shows.
# Usage: validate-files.sh <source dir> <desktop file> <metainfo file> <project version>
set -uo pipefail
source_dir=$1 desktop=$2 metainfo=$3 version=$4
status=0

desktop-file-validate "$desktop" || { echo "FAIL: desktop-file-validate rejects $desktop"; status=1; }
appstreamcli validate --no-net "$metainfo" || { echo "FAIL: appstreamcli rejects $metainfo"; status=1; }

# The launcher never claims folders: on a desktop without a default file manager, xdg-open would
# otherwise open every folder in Orvane.
if grep -q '^MimeType=' "$desktop"; then
    echo "FAIL: the launcher declares MimeType; it must not claim any type"
    status=1
fi

# Dolphin's service menu is a KDE "Type=Service" entry: desktop-file-validate knows MimeType and
# Actions only for applications, and checks everything else, the action's Exec line included.
service_menu="$source_dir/data/file-managers/orvane-open-folder.desktop"
complaints=$(desktop-file-validate "$service_menu" 2>&1 |
    grep -v -E 'key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service"')
[ -z "$complaints" ] || { echo "$complaints"; echo "FAIL: desktop-file-validate rejects $service_menu"; status=1; }
for line in 'Type=Service' 'X-KDE-ServiceTypes=KonqPopupMenu/Plugin' 'MimeType=inode/directory;' \
    'Actions=openWithOrvane;' '[Desktop Action openWithOrvane]' 'Name=Open with Orvane' 'Exec=orvane %f'; do
    grep -qxF "$line" "$service_menu" || { echo "FAIL: the service menu lacks the line '$line'"; status=1; }
done

# Nemo's action is a key file of its own: one group, keys with values, and the keys Nemo requires.
nemo_action="$source_dir/data/file-managers/orvane-open-folder.nemo_action"
[ "$(head -n1 "$nemo_action")" = "[Nemo Action]" ] || { echo "FAIL: $nemo_action does not start with [Nemo Action]"; status=1; }
if tail -n +2 "$nemo_action" | grep -v -E '^[A-Za-z-]+=.+$' | grep -q .; then
    echo "FAIL: $nemo_action has lines that are not key=value"
    status=1
fi
for line in 'Name=Open with Orvane' 'Exec=orvane %F' 'Selection=s' 'Extensions=dir;' 'Dependencies=orvane;'; do
    grep -qxF "$line" "$nemo_action" || { echo "FAIL: the Nemo action lacks the line '$line'"; status=1; }
done

# The licence: the GNU GPL, version 3 or later, named alike in the metainfo and the Debian copyright file.
grep -qF '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
    { echo "FAIL: the metainfo does not name the licence GPL-3.0-or-later"; status=1; }
grep -qxF 'License: GPL-3.0-or-later' "$source_dir/data/debian/copyright" ||
    { echo "FAIL: the Debian copyright file does not name GPL-3.0-or-later"; status=1; }
if [ -f /usr/share/common-licenses/GPL-3 ]; then
    cmp -s "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 ||
        { echo "FAIL: LICENSE is not the text of the GNU GPL version 3"; status=1; }
fi

# Releases are listed newest first.
newest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
if [ "$newest" != "$version" ]; then
    echo "FAIL: the newest release in the metainfo is '$newest', the project is at '$version'"
    status=1
fi

# Screenshot addresses point into the repository's main branch.
while read -r url; do
    image=${url#*/main/}
    [ -f "$source_dir/$image" ] || { echo "FAIL: the screenshot $image is not in the repository"; status=1; }
    grep -qF "]($image)" "$source_dir/README.md" || { echo "FAIL: the README does not show $image"; status=1; }
done < <(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo")
# ... and every image the README shows is one of them.
while read -r image; do
    grep -qF "/main/$image</image>" "$metainfo" || { echo "FAIL: the metainfo lacks the README's $image"; status=1; }
done < <(grep -o '](docs/[^)]*\.png)' "$source_dir/README.md" | sed 's/^](//; s/)$//')
exit $status
