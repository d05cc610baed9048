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
  # Wine's desktop process belongs to the display it started on: everything from the prefix's
  # first start to the last test runs on one display.
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --on-display
fi

export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEARCH=win64
# No installers for .NET and the HTML engine: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true' EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== Windows: preparing the Wine prefix"
  wineboot -i >/dev/null 2>&1
fi
# A crashing test fails at once instead of waiting in the crash dialog; one desktop window of
# Wine's own gives every test the same screen, frames and focus rules whatever the X server.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
wineserver -k

echo "== Windows: tests under Wine"
ctest --preset windows -j "$jobs"
