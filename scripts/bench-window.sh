#!/usr/bin/env bash
# Builds the release preset and measures the window beside the bare Qt window, on openbox alone and
# with Qt's GTK 3 theme: start-up to both lines on screen, peak memory, and idle CPU, wake-ups and
# bytes written. VELMORIN_IDLE_SECONDS sets the idle period (60 s); further arguments go to
# bench/window/bench_window.py (e.g. --rounds 20).
. "$(dirname "$0")/common.sh"

build_preset release --target velmorin --target velmorin_bare_window
exec /usr/bin/python3 bench/window/bench_window.py build/release/app/velmorin \
  build/release/bench/window/velmorin_bare_window "$@"
