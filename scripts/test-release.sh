#!/usr/bin/env bash
# Runs scripts/release.sh and checks dist/, each check reported by name
# (tests/release/release_test.py, which TEST... names checks of): exactly the Debian packages for
# amd64 and arm64, the Windows archive and SHA256SUMS; the sums; each package's architecture; the
# archive's entries; and that making the archive again later gives the same bytes. With
# --same-as-tested, right after scripts/test-package.sh (for both architectures) and
# scripts/test-windows.sh on the same commit, also that the packages and the program are, byte for
# byte, the ones those checked. The arm64 package is cross-built in a Debian root, which needs
# root and Linux 6.7 or later: without them, the checks say they skipped.
#
#   scripts/test-release.sh [--same-as-tested] [TEST...]
. "$(dirname "$0")/common.sh"
exec tests/release/release_test.py "$@"
