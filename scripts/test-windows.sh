#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with mingw-w64 and runs the tests under Wine: in a
# Wine prefix of its own inside the build tree, on a virtual X display. Exits non-zero on failure.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-prefix.sh
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

if [ "${1:-}" != --on-display ]; then
  scripts/install-deps.sh
  echo "== Windows: configure and build (mingw-w64)"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
  on_wine_display "$0" --on-display
fi

prepare_wine_prefix
echo "== Windows: tests under Wine"
ctest --preset windows -j "$jobs"
