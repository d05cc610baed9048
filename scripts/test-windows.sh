#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with mingw-w64 and runs the tests under Wine: in a
# Wine prefix of its own inside the build tree, on a virtual X display. Exits non-zero on failure.
. "$(dirname "$0")/common.sh"
. scripts/wine-prefix.sh

build() {
  echo "== Windows: configure and build (mingw-w64)"
  build_preset windows
}
on_wine_display build -- "$@"

prepare_wine_prefix
echo "== Windows: tests under Wine"
ctest --preset windows -j "$jobs"
