#!/usr/bin/env bash
# Builds the Debian package for the Debian architecture ARCH (this machine's unless given) with
# scripts/build-deb.sh; for another architecture twice, in two build directories, checking that
# both give the same bytes (this machine's is built again by reprotest,
# tests/debian/package_test.py); then its metadata and contents with dpkg-deb, the hardening of
# the program, lintian's verdict on the source and binary packages with every tag it has,
# and that appstreamcli compose exports the component with its icons. In CI (CI=true, as root) it
# also installs a package of this machine's architecture with apt-get, starts the installed
# program from its menu entry's command on a virtual X display, purges the package and checks
# that nothing of it is left behind. A package for another architecture is cross-built in a
# Debian root (scripts/build-deb.sh), which needs root and Linux 6.7 or later: without them, that
# is skipped.
#
#   scripts/test-package.sh [ARCH]
. "$(dirname "$0")/common.sh"
fail() { echo "test-package: $*" >&2; exit 1; }
machine=$(dpkg --print-architecture)
arch=${1:-$machine}
dir=build/deb$([ "$arch" = "$machine" ] || echo "-$arch")
if [ "$arch" != "$machine" ]; then
  . scripts/roots.sh
  exit_unless_can_cross "$arch" "The $arch package"
fi

deb=$(scripts/build-deb.sh --arch "$arch" "$dir")
if [ "$arch" = "$machine" ]; then
  # reprotest builds it again, with every variation (tests/debian/package_test.py).
  echo "== Built $deb: $(sha256sum "$deb" | cut -c1-16)…"
else
  echo "== Build twice (SOURCE_DATE_EPOCH from debian/changelog)"
  again=$(scripts/build-deb.sh --arch "$arch" "$dir-again")
  cmp "$deb" "$again" || fail "two builds of the same sources differ: $deb $again"
  rm -rf "$dir-again"
  echo "Both builds give $(sha256sum "$deb" | cut -c1-16)…"
fi

echo "== Metadata of $deb"
dpkg-deb --info "$deb"
version=$(dpkg-deb -f "$deb" Version)
[ "$deb" = "$dir/velmorin_${version}_$arch.deb" ] || fail "file name $deb for version $version"
[ "$(dpkg-deb -f "$deb" Package)" = velmorin ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "not $arch"
depends=$(dpkg-deb -f "$deb" Depends)
# Debian 13 renamed libraries whose interface holds a time_t, adding "t64" (libqt6core6t64).
for needed in fonts-dejavu-core fonts-liberation libc6 libstdc++6 libqt6core6 libqt6gui6 \
  libqt6widgets6; do
  [[ ", $depends," == *", $needed"[\ ,]* || ", $depends," == *", ${needed}t64"[\ ,]* ]] ||
    fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-wayland ] || fail "Recommends is not qt6-wayland"

echo "== Contents"
expected="./usr/bin/velmorin
./usr/share/applications/velmorin.desktop
./usr/share/doc/velmorin/changelog.gz
./usr/share/doc/velmorin/copyright"
for size in 128 16 24 256 32 48 64; do
  expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/velmorin.png"
done
expected+="
./usr/share/icons/hicolor/scalable/apps/velmorin.svg
./usr/share/man/man1/velmorin.1.gz
./usr/share/metainfo/org.velmorin.velmorin.metainfo.xml"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$files" = "$expected" ] || fail "unexpected contents:"$'\n'"$files"
echo "$files"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
usr="$unpacked/usr"
cmp app/icon/velmorin.svg "$usr/share/icons/hicolor/scalable/apps/velmorin.svg"
for size in 16 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/velmorin.png"
  [ "$(file -b "$png")" = "PNG image data, $size x $size, 8-bit/color RGBA, non-interlaced" ] ||
    fail "$png is not ${size}x${size} with transparency: $(file -b "$png")"
done
desktop-file-validate "$usr/share/applications/velmorin.desktop"
# The installed tree, as lintian validates it.
validation=$(scripts/validate-metainfo.sh "$unpacked") || fail "metainfo: $validation"
echo "$validation"

# The one version, as each generated file carries it.
grep -q "<release version=\"$version\"" "$usr/share/metainfo/org.velmorin.velmorin.metainfo.xml" ||
  fail "the metainfo's release is not $version"
zcat "$usr/share/man/man1/velmorin.1.gz" | head -1 | grep -qF "\"Velmorin $version\"" ||
  fail "the manual page is not for $version"
changelog=$(zcat "$usr/share/doc/velmorin/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog" = "$version" ] || fail "the changelog's latest entry is $changelog, not $version"

echo "== Hardening of the program"
program="$usr/bin/velmorin"
file "$program" | grep -q ', stripped' || fail "the program is not stripped"
readelf -S -W "$program" | grep -qE ' \.comment ' && fail "the program keeps a .comment section"
readelf -d "$program" | grep -q 'BIND_NOW' || fail "not linked with -z now"
readelf -l -W "$program" | grep -q 'GNU_RELRO' || fail "not linked with -z relro"
readelf -l -W "$program" | grep -q 'DYN (Position-Independent' || fail "not a PIE"
symbols=$(readelf --dyn-syms -W "$program")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "no fortified functions"
echo "stripped, no .comment, PIE, full RELRO, stack protector, fortified functions"

changes=${deb%.deb}.changes
echo "== lintian -I -E --pedantic on $changes: the source package (with amd64's) and each .deb"
# AppStream 1.0 fails a component without a home page, and lintian reports that failure as its own
# tag; Velmorin has none to give. The tag is set aside only where the validation above, the same
# as lintian's, named that cause; every other cause fails there.
set_aside=()
if grep -q ' url-homepage-missing$' <<<"$validation"; then
  set_aside+=(appstream-metadata-validation-failed)
  echo "appstream-metadata-validation-failed set aside: its cause here is url-homepage-missing"
fi
# The package follows the policy of Debian 12, where it is made; a later lintian knows a later one.
if [ "$(. /etc/os-release && echo "$VERSION_ID")" != 12 ]; then
  set_aside+=(out-of-date-standards-version)
  echo "out-of-date-standards-version set aside: the package is made on Debian 12, to its policy"
fi
verdict=$(lintian -I -E --pedantic --fail-on error,warning,info,pedantic \
  ${set_aside[@]+--suppress-tags "$(IFS=,; echo "${set_aside[*]}")"} "$changes") ||
  fail "lintian: $verdict"
[ -z "$verdict" ] || fail "lintian: $verdict"
echo "no tag"

echo "== appstreamcli compose"
catalogue="$unpacked/catalogue"
report=$(appstreamcli compose --no-color --no-net --print-report=full --origin=velmorin \
  --result-root="$catalogue" "$unpacked") || fail "compose failed: $report"
# The hints allowed are the validation's two (scripts/validate-metainfo.sh): AppStream 0.16 does
# not know <developer>, AppStream 1.0 asks for a home page.
plain=$(sed 's/\x1b\[[0-9;]*m//g' <<<"$report")
others=$(grep -E '^ *[EWI]: ' <<<"$plain" |
  grep -vE '^ *(I: asv-unknown-tag|W: asv-url-homepage-missing)$' || true)
unknown=$(grep -A1 -E '^ *I: asv-unknown-tag$' <<<"$plain" | grep -E '^ *`' |
  grep -vE ' - developer$' || true)
[ -z "$others$unknown" ] || fail "compose reports:"$'\n'"$report"
xml=$(zcat "$catalogue/usr/share/swcatalog/xml/velmorin.xml.gz")
grep -q '<id>org.velmorin.velmorin</id>' <<<"$xml" || fail "no component exported:"$'\n'"$xml"
for size in 48 64 128; do
  grep -q "<icon type=\"cached\" width=\"$size\" height=\"$size\">" <<<"$xml" ||
    fail "no cached ${size}x${size} icon in the catalogue"
  icons="$catalogue/usr/share/swcatalog/icons/velmorin"
  [ -f "$icons/${size}x${size}/org.velmorin.velmorin.png" ] ||
    fail "the ${size}x${size} icon is missing from the catalogue's icons"
done
echo "component exported with cached icons of 48, 64 and 128 pixels"

if [ "$arch" != "$machine" ]; then
  echo "== Install, start and purge: in minimal $arch Debian roots (tests/debian/package_test.py)"
  exit 0
fi
if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
  echo "== Install, start and purge: skipped (they run in CI, as root)"
  exit 0
fi

echo "== Install"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "./$deb"
installed=$(dpkg-query -L velmorin)
command=$(sed -n 's/^Exec=//p' /usr/share/applications/velmorin.desktop)
program=$(command -v "$command") || fail "the menu entry's command $command is not on PATH"

echo "== Start $program on a virtual display"
/usr/bin/python3 -B tests/e2e/show.py "$program" \
  --screenshot "$unpacked/installed.png"

echo "== Purge"
apt-get purge -y -qq velmorin
dpkg-query -W -f='${db:Status-Abbrev}' velmorin 2>/dev/null | grep -q '^ii' &&
  fail "still installed"
left=()
while IFS= read -r path; do
  [ -d "$path" ] && [ -n "$(ls -A "$path")" ] && continue  # shared directories such as /usr
  [ -e "$path" ] && left+=("$path")
done <<<"$installed"
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
echo "Package installed, started and purged cleanly."
