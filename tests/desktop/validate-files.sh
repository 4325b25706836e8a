#!/usr/bin/env bash
# Validates the launcher entry and the AppStream metainfo as a software centre would read them,
# and checks that the newest release the metainfo names is the project's version and that its
# screenshots are exactly the images the README shows.
# Usage: validate-files.sh <source dir> <desktop file> <metainfo file> <project version>
set -uo pipefail
source_dir=$1 desktop=$2 metainfo=$3 version=$4
status=0

desktop-file-validate "$desktop" || { echo "FAIL: desktop-file-validate rejects $desktop"; status=1; }
appstreamcli validate --no-net "$metainfo" || { echo "FAIL: appstreamcli rejects $metainfo"; status=1; }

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
