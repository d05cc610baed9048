#!/usr/bin/env bash
# Builds the Windows program and the bare Win32 baseline window, then measures both side by side
# under Wine (start-up to both lines on screen, peak working set) and prints the ratios.
# Usage: scripts/bench-windows.sh [ROUNDS]
# 40 rounds by default: Wine's first call into its window system takes 25 to 45 ms, differently at
# each start, and the median of fewer starts moves by several percent from run to run.
. "$(dirname "$0")/common.sh"

build_preset windows --target bench_win32
session=(/usr/bin/python3 tests/e2e/desktop_session.py)
"${session[@]}" --prepare-wine build/windows/wine
build="$PWD/build/windows"
LC_ALL=it_IT.UTF-8 "${session[@]}" --wine build/windows/wine -- wine \
  "$build/bench/win32/bench_win32.exe" "$build/app/project.exe" \
  "$build/bench/win32/velmorin_bare_win32.exe" "${1:-40}"
