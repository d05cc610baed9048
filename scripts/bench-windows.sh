#!/usr/bin/env bash
# Builds the Windows program and the bare Win32 baseline window, then measures both side by side
# under Wine (start-up to both lines on screen, peak working set) and prints the ratios.
# Usage: scripts/bench-windows.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-prefix.sh
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

if [ "${1:-}" != --on-display ]; then
  scripts/install-deps.sh
  cmake --preset windows -DVELMORIN_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build --preset windows -j "$jobs" --target bench_win32
  on_wine_display "$0" --on-display "$@"
fi
shift

prepare_wine_prefix
build="$PWD/build/windows"
LC_ALL=it_IT.UTF-8 wine "$build/bench/win32/bench_win32.exe" "$build/app/project.exe" \
  "$build/bench/win32/velmorin_bare_win32.exe" "${1:-20}"
