#!/usr/bin/env bash
# Writes the release files into dist/: the Debian packages for amd64 and arm64, the Windows
# archive velmorin-<version>-windows-x86_64.zip (project.exe, LICENSE, LEGGIMI.txt) and
# SHA256SUMS. Each is built afresh, in a build directory of its own, dated SOURCE_DATE_EPOCH from
# the commit: running it twice gives the same bytes. The arm64 package is cross-built in a Debian
# root (scripts/build-deb.sh), which needs root.
. "$(dirname "$0")/common.sh"
date_from_commit

debs=()
for arch in amd64 arm64; do
  echo "== Debian package for $arch"
  debs+=("$(scripts/build-deb.sh --arch "$arch" "build/dist-deb-$arch")")
done

echo "== Windows archive"
windows=build/dist-windows
rm -rf "$windows"
build_preset windows -B "$windows" -DVELMORIN_BUILD_TESTS=OFF --target velmorin_windows_zip
zips=("$windows"/app/windows/velmorin-*-windows-x86_64.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "no Windows archive"

rm -rf dist
mkdir dist
cp "${debs[@]}" "${zips[0]}" dist/
(cd dist && sha256sum -- *.deb *.zip >SHA256SUMS)
echo "== dist/"
(cd dist && ls -l && cat SHA256SUMS)
