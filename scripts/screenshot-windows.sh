#!/usr/bin/env bash
# Photographs the real Windows window under Wine, with Italian regional settings, into
# docs/screenshot-windows.png (or the file given).
. "$(dirname "$0")/common.sh"
. scripts/wine-prefix.sh
out=${1:-docs/screenshot-windows.png}

on_wine_display build_preset windows --target velmorin --target velmorin_show_window -- "$@"

prepare_wine_prefix
mkdir -p "$(dirname "$out")"
# Returns once both lines are drawn, the running time after a tick, and leaves the window open;
# Wine's server ends it with the script.
VELMORIN_PROGRAM="$PWD/build/windows/app/project.exe" LC_ALL=it_IT.UTF-8 \
  wine build/windows/tests/win32/velmorin_show_window.exe
# Wine's desktop is one plain colour around the window: trimming it leaves the window.
import -window root png:- | convert png:- -trim +repage "$out"
echo "wrote $out"
