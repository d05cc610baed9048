#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with mingw-w64 and runs the tests under Wine: in a
# Wine prefix of its own inside the build tree, on a virtual X display. Exits non-zero on failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

if [ "${1:-}" != --on-display ]; then
  scripts/install-deps.sh
  echo "== Windows: configure and build (mingw-w64)"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --on-display
fi

. scripts/wine-prefix.sh
prepare_wine_prefix
echo "== Windows: tests under Wine"
ctest --preset windows -j "$jobs"
