#!/usr/bin/env bash
# Builds the Debian package for the Debian architecture ARCH (this machine's unless given) afresh
# from the deb preset, in BUILD_DIR, and prints its path. BUILD_DIR is build/deb for this
# machine's architecture and build/deb-ARCH for another unless given. For another architecture
# (arm64 on amd64) the package is cross-built in a Debian 12 root made for it (scripts/roots.sh,
# cross_root), which needs root. Entries are dated SOURCE_DATE_EPOCH, the commit's time unless
# set, so that two builds of one commit give the same bytes.
#
#   scripts/build-deb.sh [--arch ARCH] [BUILD_DIR]
. "$(dirname "$0")/common.sh"
machine=$(dpkg --print-architecture)
arch=$machine
if [ "${1:-}" = --arch ]; then
  arch=$2
  shift 2
fi
build=${1:-build/deb$([ "$arch" = "$machine" ] || echo "-$arch")}

date_from_commit

cross=()
if [ "$arch" != "$machine" ]; then
  if [ "${VELMORIN_IN_CROSS_ROOT:-}" != 1 ]; then
    . scripts/roots.sh
    unable=$(unable_to_cross "$arch")
    [ -z "$unable" ] || fail "no $arch package: $unable"
    root=$(cross_root "$arch")
    # This script again, inside the root, with the work tree at the same place.
    in_root "$root" --share "$PWD" -- VELMORIN_IN_CROSS_ROOT=1 VELMORIN_DEPENDENCIES_INSTALLED=1 \
      SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" "$PWD/scripts/build-deb.sh" --arch "$arch" "$build"
    exit
  fi
  export DEB_HOST_ARCH=$arch
  cross=(--toolchain cmake/debian-cross.cmake)
fi
rm -rf "$build"
build_preset deb -B "$build" "${cross[@]}" >&2
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/velmorin_*_"$arch".deb
