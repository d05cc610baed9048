#!/usr/bin/env bash
# Builds the Debian packages with dpkg-buildpackage from debian/, in BUILD_DIR, and prints the
# path of the program's package. The sources are a copy of the work tree's (changes not yet
# committed included, nothing of build/) in BUILD_DIR/velmorin-VERSION, with the modes a checkout
# under umask 022 gives, whatever the checkout's umask was. For this machine's
# architecture the source package is built too (velmorin_VERSION.dsc and .tar.xz); beside each
# .deb lie its debug symbols' package (velmorin-dbgsym), its .buildinfo and .changes. BUILD_DIR is
# build/deb for this machine's architecture and build/deb-ARCH for another unless given. Another
# architecture (arm64 on amd64) is cross-built with --host-arch in a Debian 12 root made for it
# (scripts/roots.sh, cross_root), which needs root. dpkg-buildpackage dates every entry by
# debian/changelog's latest entry (SOURCE_DATE_EPOCH), so that every build of the same sources
# gives the same bytes, wherever it runs.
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
version=$(dpkg-parsechangelog -S Version)
# Whatever the environment says (scripts/release.sh dates the Windows archive by the commit): the
# packages built anywhere else from the source package are dated so.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -S Timestamp)
export SOURCE_DATE_EPOCH
# Our builds stop at a warning, as every other build of the tree does.
DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }werror"
export DEB_BUILD_OPTIONS
install_deps

rm -rf "$build"
sources="$build/velmorin-$version"
mkdir -p "$sources"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - --mode=u+rw,go=rX -cf - | tar -xf - -C "$sources"

{
  if [ "$arch" = "$machine" ]; then
    (cd "$sources" && dpkg-buildpackage --build=full -us -uc -j"$jobs")
  else
    . scripts/roots.sh
    unable=$(unable_to_cross "$arch")
    [ -z "$unable" ] || fail "no $arch package: $unable"
    root=$(cross_root "$arch")
    in_root "$root" --share "$PWD" -- SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" \
      DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS" \
      sh -c 'cd "$1" && shift && exec dpkg-buildpackage "$@"' sh "$PWD/$sources" \
      --build=binary --host-arch "$arch" --build-profiles=cross -us -uc -j"$jobs"
  fi
} >"$build/build.log" 2>&1 ||
  fail "dpkg-buildpackage failed; the end of $build/build.log:"$'\n'"$(tail -15 "$build/build.log")"
deb="$build/velmorin_${version}_$arch.deb"
[ -f "$deb" ] || fail "dpkg-buildpackage made no $deb"
echo "$deb"
