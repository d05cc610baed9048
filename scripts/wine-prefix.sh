# Sourced by the Windows scripts: a Wine prefix of the project's own inside the build tree, made on
# first use and set up the same way each time. Run on the display the programs will use: Wine's
# desktop process belongs to the display it started on.
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEARCH=win64
# No installers for .NET and the HTML engine: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's desktop window and the virtual X screen it lives on have the same size.
wine_desktop_size=1280x1024

# on_wine_display BUILD_COMMAND... -- "$@": the first time, runs the build and then the calling
# script again, with the same arguments, on a virtual X display that fits Wine's desktop; there,
# it returns at once.
on_wine_display() {
  [ "${VELMORIN_ON_WINE_DISPLAY:-}" = 1 ] && return
  local build=()
  while [ "$1" != -- ]; do
    build+=("$1")
    shift
  done
  shift
  "${build[@]}"
  VELMORIN_ON_WINE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 ${wine_desktop_size}x24" "$0" "$@"
}

prepare_wine_prefix() {
  wineserver -k 2>/dev/null || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== Windows: preparing the Wine prefix"
    wineboot -i >/dev/null 2>&1
  fi
  # A crashing program ends at once instead of waiting in the crash dialog; one desktop window of
  # Wine's own gives every program the same screen, frames and focus rules whatever the X server.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$wine_desktop_size" /f >/dev/null 2>&1
  # Wine's own fonts (Marlett, whose symbols the frame draws on its caption buttons, Tahoma, MS
  # Sans Serif) are where fonts-wine puts them, a folder Debian's Wine 8 never looks in: without
  # them the caption buttons show the letters "0 1 r". The prefix's Fonts folder is where it looks.
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -u /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  # The desktop settings take effect when Wine starts again.
  wineserver -k 2>/dev/null || true
  trap 'wineserver -k 2>/dev/null || true' EXIT
}
