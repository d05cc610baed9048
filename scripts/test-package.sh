#!/usr/bin/env bash
# Builds the Debian package for the Debian architecture ARCH (this machine's unless given) twice
# and checks it, each check reported by name: the same bytes from both builds, its metadata and
# contents, the hardening of the program, lintian's verdict with every tag it has, and that
# appstreamcli compose exports the component with its icons (tests/package/package_test.py, which
# TEST... names checks of: PackageTest.test_contents_are_exactly_the_program_and_its_files). A
# package for another architecture is cross-built in a Debian root (scripts/build-deb.sh), which
# needs root and Linux 6.7 or later: without them, its checks say they skipped.
#
#   scripts/test-package.sh [ARCH] [TEST...]
. "$(dirname "$0")/common.sh"
arch=()
if [ $# -gt 0 ] && [[ $1 != PackageTest* ]]; then
  arch=(--arch "$1")
  shift
fi
exec tests/package/package_test.py "${arch[@]}" "$@"
