#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev locales tzdata
  qt6-base-dev libgl-dev libxcb1-dev fonts-dejavu-core fonts-liberation librsvg2-bin
  xvfb xauth openbox xdotool x11-utils x11-apps imagemagick
  weston qt6-wayland python3-xlib
  at-spi2-core dbus dbus-x11 python3 python3-pyatspi python3-gi gir1.2-atspi-2.0
  appstream appstream-compose desktop-file-utils dpkg-dev file lintian mmdebstrap qemu-user-static
  arch-test
  g++-mingw-w64-x86-64 wine wine64 fonts-wine tzdata
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another apt-get (a second build running the same script) holds the lock for a while: wait.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock[@]}" update -qq
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq "${missing[@]}"
