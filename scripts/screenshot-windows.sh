#!/usr/bin/env bash
# Photographs the real Windows window under Wine, with Italian regional settings, into
# docs/screenshot-windows.png (or the file given).
. "$(dirname "$0")/common.sh"
out=${1:-docs/screenshot-windows.png}

build_preset windows --target velmorin --target velmorin_show_window
session=(/usr/bin/python3 tests/e2e/desktop_session.py)
"${session[@]}" --prepare-wine build/windows/wine
mkdir -p "$(dirname "$out")"
# The window is left open once both lines are drawn, the running time after a tick; Wine's
# desktop is one plain colour around it, which trimming leaves out.
VELMORIN_PROGRAM="$PWD/build/windows/app/project.exe" LC_ALL=it_IT.UTF-8 \
  "${session[@]}" --wine build/windows/wine -- sh -c '
  wine build/windows/tests/win32/velmorin_show_window.exe &&
    import -window root png:- | convert png:- -trim +repage "$1"' - "$out"
echo "wrote $out"
