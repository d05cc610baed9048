#!/usr/bin/env bash
# Builds the Debian package from the release preset and checks its metadata and contents with
# dpkg-deb, and lintian's verdict. In CI (CI=true, as root) it also installs the package with
# apt-get, starts the installed program from its menu entry's command on a virtual X display,
# purges the package and checks that nothing of it is left behind.
. "$(dirname "$0")/common.sh"
build=build/release

build_preset release
rm -f "$build"/velmorin_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

version=$(sed -n 's/^project(Velmorin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$build/velmorin_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no package $deb" >&2; exit 1; }
fail() { echo "test-package: $*" >&2; exit 1; }

echo "== Metadata of $deb"
dpkg-deb --info "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = velmorin ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "not amd64"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-liberation libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

echo "== Contents"
expected="./usr/bin/velmorin
./usr/share/applications/velmorin.desktop
./usr/share/doc/velmorin/changelog.gz
./usr/share/doc/velmorin/copyright
./usr/share/icons/hicolor/32x32/apps/velmorin.png
./usr/share/man/man1/velmorin.1.gz
./usr/share/metainfo/org.velmorin.velmorin.metainfo.xml"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$files" = "$expected" ] || fail "unexpected contents:"$'\n'"$files"
echo "$files"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
cmp app/icon/velmorin.png "$unpacked/usr/share/icons/hicolor/32x32/apps/velmorin.png"
desktop-file-validate "$unpacked/usr/share/applications/velmorin.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.velmorin.velmorin.metainfo.xml"
file "$unpacked/usr/bin/velmorin" | grep -q ', stripped' || fail "the program is not stripped"

echo "== lintian"
lintian --fail-on error "$deb"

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
/usr/bin/python3 -B tests/e2e/desktop_session.py show "$program" \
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
