#!/usr/bin/env bash
# Builds the Debian package afresh from the deb preset, in BUILD_DIR (build/deb unless given), and
# prints its path. Entries are dated SOURCE_DATE_EPOCH, the commit's time unless set, so that two
# builds of one commit give the same bytes.
#
#   scripts/build-deb.sh [BUILD_DIR]
. "$(dirname "$0")/common.sh"
build=${1:-build/deb}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) || {
    echo "build-deb: not a git checkout; set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
rm -rf "$build"
build_preset deb -B "$build" >&2
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/velmorin_*_amd64.deb
