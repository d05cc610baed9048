#!/usr/bin/env bash
# The sources and the packages on each Debian release the program supports, in root file systems
# made from Debian's packages with mmdebstrap and kept in a cache outside the work tree
# (scripts/roots.sh):
# - Debian 13 (GCC 14, Qt 6.8) builds the release preset, warnings as errors, and passes its unit
#   and Qt tests;
# - minimal Debian 12 and 13 systems of each package's architecture, nothing but the package and
#   its dependencies, install the package that scripts/build-deb.sh made on this machine (for
#   amd64 or arm64: an arm64 system's programs run under emulation, which needs Linux 6.7 or
#   later), and the program they installed passes tests/e2e/debian_root_test.py on a virtual X
#   display of this machine.
# The roots are unpacked into build/debian-roots and removed after their tests. Needs root
# (chroot, mounts); without it, says so and tests nothing.
#
#   scripts/test-debian-roots.sh [DEB...]
. "$(dirname "$0")/common.sh"
. scripts/roots.sh
fail() {
  echo "test-debian-roots: $*" >&2
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  echo "Debian roots: skipped (chroot and mounts need root)"
  exit 0
fi
[ "${VELMORIN_DEPENDENCIES_INSTALLED:-}" = 1 ] || scripts/install-deps.sh
debs=()
for deb in "${@:-$(scripts/build-deb.sh)}"; do
  debs+=("$(realpath "$deb")")
done
work=build/debian-roots
machine=$(dpkg --print-architecture)

clean_work() { remove_root "$work"; }
clean_work  # what a run that was killed left
trap clean_work EXIT
mkdir -p "$work"

echo "== Debian 13: the release preset, its unit and Qt tests"
started=$SECONDS
build_packages=(
  cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev locales tzdata
  qt6-base-dev libgl-dev libxcb1-dev fonts-dejavu-core fonts-liberation librsvg2-bin
  appstream desktop-file-utils python3
)
build="$work/trixie-build"
tarball=$(root_tarball trixie-build trixie "$machine" \
  --include="$(IFS=,; echo "${build_packages[*]}")")
unpack_root "$tarball" "$build"
# The sources as they are in this work tree, changes not yet committed included.
mkdir "$build/src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$build/src"
in_root "$build" sh -c 'g++ --version | head -1; dpkg-query -W libqt6core6t64'
in_root "$build" sh -c "cd /src && scripts/make-locales.sh build/locales &&
  cmake --preset release >/dev/null && cmake --build --preset release -j $jobs &&
  ctest --test-dir build/release --label-exclude e2e -j $jobs --output-on-failure"
echo "Debian 13 built and tested in $((SECONDS - started)) s"
remove_root "$build"

# package_on SUITE DEB: DEB installed on a minimal SUITE of its architecture and its program
# tested there. The package's dependencies are fetched once, when the root is made: installing
# the package then needs no network.
package_on() {
  local suite=$1 deb=$2 arch depends started=$SECONDS
  arch=$(dpkg-deb -f "$deb" Architecture)
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "== The package on a minimal $suite for $arch: install and run $(basename "$deb")"
  local system="$work/$suite-$arch-package" tarball installed status
  tarball=$(root_tarball "$suite-$arch-package" "$suite" "$arch" --skip=cleanup/apt \
    --customize-hook="chroot \"\$1\" apt-get satisfy --download-only -y -qq \
      --no-install-recommends '$depends'")
  unpack_root "$tarball" "$system"
  cp "$deb" "$system/tmp/"
  installed=$(in_root "$system" apt-get install -y -q --no-install-recommends \
    "/tmp/$(basename "$deb")" 2>&1) || fail "$suite $arch: apt-get install failed:"$'\n'"$installed"
  ! grep -E '^Get:[0-9]+ [a-z]+://' <<<"$installed" ||
    fail "$suite $arch: installing fetched from the network; the cached root is stale"
  # Nothing but the package and its dependencies: the recommended Wayland plugin stays out.
  status=$(in_root "$system" dpkg-query -W -f='${db:Status-Abbrev}' qt6-wayland 2>/dev/null ||
    true)
  [[ $status != ii* ]] || fail "$suite $arch: qt6-wayland installed, though only recommended"
  in_root "$system" sh -c 'echo "$(dpkg --print-architecture), $(dpkg-query -W | wc -l)" \
    packages: $(dpkg-query -W -f="\${db:Status-Abbrev}\${Package} \${Version}\n" velmorin \
    "libqt6core6*" fonts-dejavu-core fonts-liberation | sed -n "s/^ii *//p")'
  /usr/bin/python3 -B tests/e2e/debian_root_test.py "$system"
  remove_root "$system"
  echo "The package on $suite for $arch installed and tested in $((SECONDS - started)) s"
}

# All at once, each on a desktop of its own: under emulation, installing takes minutes of one
# core. Each one's output follows when it is done.
started=$SECONDS
runs=()
for deb in "${debs[@]}"; do
  arch=$(dpkg-deb -f "$deb" Architecture)
  unable=$([ "$arch" = "$machine" ] || unable_to_cross "$arch")
  if [ -n "$unable" ]; then
    echo "The package on minimal $arch roots: skipped ($unable)"
    continue
  fi
  for suite in bookworm trixie; do
    log="$work/$suite-$arch.log"
    package_on "$suite" "$deb" >"$log" 2>&1 &
    runs+=("$!:$log")
  done
done
failed=0
for run in "${runs[@]}"; do
  wait "${run%%:*}" || failed=1
  cat "${run#*:}"
done
[ $failed -eq 0 ] || fail "a package failed on a minimal root (above)"
echo "The packages installed and tested on the minimal roots in $((SECONDS - started)) s"
