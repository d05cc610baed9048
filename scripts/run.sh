#!/usr/bin/env bash
# Builds the release program and starts it. Where there is no display at all (a server, a
# container, CI) it shows the window on a virtual X display instead, saves a screenshot, prints
# the two lines as a screen reader reads them, presses "Chiudi" and exits with the program's own
# exit code. VELMORIN_SCREENSHOT sets where the screenshot goes.
. "$(dirname "$0")/common.sh"

build_preset release --target velmorin
program=build/release/app/velmorin

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
echo "No display: showing the window on a virtual X display."
exec /usr/bin/python3 -B tests/e2e/show.py "$program" \
  --screenshot "${VELMORIN_SCREENSHOT:-build/release/velmorin-screenshot.png}"
