#!/usr/bin/env bash
# Runs scripts/release.sh and checks dist/: exactly the Debian packages for amd64 and arm64, the
# Windows archive and SHA256SUMS; the sums; each package's architecture; the archive's entries;
# and that making the archive again later gives the same bytes. With --same-as-tested, right
# after scripts/test-package.sh (for both architectures) and scripts/test-windows.sh on the same
# commit, also that the packages and the program are, byte for byte, the ones those built
# elsewhere (build/deb, build/deb-arm64, build/windows) and checked. The arm64 package is
# cross-built in a Debian root, which needs root and Linux 6.7 or later: without them, says so and
# checks nothing.
#
#   scripts/test-release.sh [--same-as-tested]
. "$(dirname "$0")/common.sh"
fail() { echo "test-release: $*" >&2; exit 1; }
. scripts/roots.sh
exit_unless_can_cross arm64 "Release files (they need the arm64 package)"

scripts/release.sh
echo "== Release files"
version=$(dpkg-deb -f dist/velmorin_*_amd64.deb Version)
debs=("velmorin_${version}_amd64.deb" "velmorin_${version}_arm64.deb")
zip=velmorin-${version}-windows-x86_64.zip
[ "$(ls dist)" = "$(printf '%s\n' SHA256SUMS "$zip" "${debs[@]}")" ] ||
  fail "dist/ holds: $(ls dist | tr '\n' ' ')"
[ "$(cut -d' ' -f3 dist/SHA256SUMS)" = "$(printf '%s\n' "${debs[@]}" "$zip")" ] ||
  fail "SHA256SUMS lists other files"
(cd dist && sha256sum --check --strict SHA256SUMS)
for arch in amd64 arm64; do
  [ "$(dpkg-deb -f "dist/velmorin_${version}_$arch.deb" Architecture)" = "$arch" ] ||
    fail "the $arch package says another architecture"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
/usr/bin/python3 - "dist/$zip" "$unpacked" <<'PY'
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as archive:
    names = archive.namelist()
    if names != ["project.exe", "LICENSE", "LEGGIMI.txt"]:
        sys.exit(f"test-release: the archive holds {names}")
    if archive.testzip() is not None:
        sys.exit("test-release: the archive is damaged")
    archive.extractall(sys.argv[2])
PY
exe="$unpacked/project.exe"
cmake -DOBJDUMP=x86_64-w64-mingw32-objdump "-DPROGRAM=$exe" -P tests/win32/check_shipped.cmake
if [ "${1:-}" = --same-as-tested ]; then
  cmp "$exe" build/windows/app/project.exe || fail "project.exe is not the one the tests ran"
  cmp "dist/${debs[0]}" "build/deb/${debs[0]}" ||
    fail "${debs[0]} is not the one the package tests checked"
  cmp "dist/${debs[1]}" "build/deb-arm64/${debs[1]}" ||
    fail "${debs[1]} is not the one the package tests checked"
  echo "the same packages and program as the tests built"
fi

crlf() { sed 's/$/\r/' "$1"; }
license=$(tr -d '\r' <"$unpacked/LICENSE")
[ "$(head -c "$(crlf LICENSE | wc -c)" "$unpacked/LICENSE")" = "$(crlf LICENSE)" ] ||
  fail "LICENSE does not start with the project's licence"
for part in "GCC RUNTIME LIBRARY EXCEPTION" "Zope Public License 2.1" "Lucent Technologies" \
  "Keith Marshall" "winpthreads" "Lockless Inc."; do
  grep -qF "$part" <<<"$license" || fail "LICENSE does not name $part"
done
readme="$unpacked/LEGGIMI.txt"
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "LEGGIMI.txt has no BOM"
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "LEGGIMI.txt lacks CRLF line ends"
for part in "Velmorin $version" project.exe "Ulteriori informazioni" "Esegui comunque" LICENSE; do
  grep -qF "$part" "$readme" || fail "LEGGIMI.txt does not say $part"
done
echo "archive: project.exe (as shipped), LICENSE, LEGGIMI.txt"

sleep 2  # the archive made again, later, from the same files and commit
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) \
  cmake --build build/dist-windows -j "$jobs" --target velmorin_windows_zip >/dev/null
cmp "dist/$zip" "build/dist-windows/app/windows/$zip" || fail "the archive depends on the time"
echo "Release files checked."
