#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing, on Debian 12
# or 13: the names are the same on both, and the one that carries a version is derived from what
# the release installed.
set -euo pipefail

packages=(
  git cmake ninja-build g++ clang clang-format
  libgtest-dev libgmock-dev libbenchmark-dev locales tzdata
  qt6-base-dev libgl-dev libxcb1-dev libfontconfig-dev fonts-dejavu-core fonts-liberation
  librsvg2-bin fonts-wqy-microhei
  xvfb xauth openbox xdotool x11-utils x11-apps imagemagick
  weston qt6-wayland qt6-gtk-platformtheme python3-xlib
  at-spi2-core dbus dbus-x11 python3 python3-pyatspi python3-gi gir1.2-atspi-2.0
  appstream appstream-compose librsvg2-common desktop-file-utils dpkg-dev file lintian mmdebstrap
  build-essential debhelper autopkgtest reprotest disorderfs faketime sudo
  qemu-user-static arch-test
  g++-mingw-w64-x86-64 wine wine64 fonts-wine
)
# The fuzzers link the run-time of the release's own clang, a package named after its version.
clang_runtime() {
  local version
  version=$(dpkg-query -W -f='${Depends}' clang | grep -oE '\bclang-[0-9]+' | head -1)
  [ -n "$version" ] || {
    echo "install-deps: no clang-N among the clang package's dependencies" >&2
    exit 1
  }
  echo "libclang-rt-${version#clang-}-dev"
}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another apt-get (a second build running the same script) holds the lock for a while: wait.
lock=(-o DPkg::Lock::Timeout=600)
updated=
install_missing() {
  local package missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  [ -n "$updated" ] || "${sudo[@]}" apt-get "${lock[@]}" update -qq
  updated=1
  "${sudo[@]}" apt-get "${lock[@]}" install -y -qq "${missing[@]}"
}

install_missing "${packages[@]}"
install_missing "$(clang_runtime)"
