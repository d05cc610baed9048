#!/usr/bin/env bash
# Photographs the real Windows window under Wine, with Italian regional settings, into
# docs/screenshot-windows.png (or the file given).
. "$(dirname "$0")/common.sh"
. scripts/wine-prefix.sh
out=${1:-docs/screenshot-windows.png}

if [ "${2:-}" != --on-display ]; then
  build_preset windows --target velmorin
  on_wine_display "$0" "$out" --on-display
fi

prepare_wine_prefix
mkdir -p "$(dirname "$out")"
LC_ALL=it_IT.UTF-8 wine build/windows/app/project.exe &
program=$!
# Both lines are filled before the first paint; four seconds let Wine bring its desktop up and the
# running time tick at least once.
sleep 4
# Wine's desktop is one plain colour around the window: trimming it leaves the window.
import -window root png:- | convert png:- -trim +repage "$out"
kill "$program" 2>/dev/null || true
echo "wrote $out"
