#!/usr/bin/env bash
# Validates the launcher entry and the AppStream metainfo as a software centre would read them,
# and checks that the newest release the metainfo names is the project's version.
# Usage: validate-files.sh <desktop file> <metainfo file> <project version>
set -uo pipefail
desktop=$1 metainfo=$2 version=$3
status=0

desktop-file-validate "$desktop" || { echo "FAIL: desktop-file-validate rejects $desktop"; status=1; }
appstreamcli validate --no-net "$metainfo" || { echo "FAIL: appstreamcli rejects $metainfo"; status=1; }

# Releases are listed newest first.
newest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
if [ "$newest" != "$version" ]; then
    echo "FAIL: the newest release in the metainfo is '$newest', the project is at '$version'"
    status=1
fi
exit $status
