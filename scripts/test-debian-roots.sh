#!/usr/bin/env bash
# The sources and the packages on each Debian release the program supports, in root file systems
# made from Debian's packages with mmdebstrap and kept in a cache outside the work tree
# (scripts/roots.sh):
# - Debian 13 as a new contributor has it, with nothing but what scripts/install-deps.sh installs
#   there, runs the README's two commands on the sources: scripts/run.sh shows the window and
#   scripts/test.sh passes all of it;
# - minimal Debian 12 and 13 systems of each package's architecture, nothing but the package and
#   its dependencies, install the package that scripts/build-deb.sh made on this machine (for
#   amd64 or arm64: an arm64 system's programs run under emulation, which needs Linux 6.7 or
#   later), and the program they installed passes tests/e2e/debian_root_test.py on a virtual X
#   display of this machine.
# Each check is reported by name (tests/report.py): the contributor's scripts/run.sh, then each
# check of its scripts/test.sh, named after their part; one per minimal root. --only runs one root:
# contributor, or a minimal one as SUITE-ARCH (bookworm-arm64), or all the minimal ones, packages.
# The roots are unpacked into build/debian-roots and removed after their tests. Needs root
# (chroot, mounts) and a machine whose / is a mount point (not a chroot, where no private mounts
# can be made); elsewhere, says so and skips.
#
#   scripts/test-debian-roots.sh [--only contributor|packages|SUITE-ARCH]... [DEB...]
#
# DEB... are the packages for the minimal roots, scripts/build-deb.sh's for this machine unless
# given.
. "$(dirname "$0")/common.sh"
. scripts/roots.sh
only=()
while [ "${1:-}" = --only ]; do
  only+=("$2")
  shift 2
done
chosen() {
  local name
  [ ${#only[@]} -eq 0 ] && return
  for name in "${only[@]}"; do
    [ "$name" = "$1" ] || { [ "$name" = packages ] && [ "$1" != contributor ]; } && return
  done
  return 1
}
machine=$(dpkg --print-architecture)
debs=()
if [ $# -gt 0 ] || [ "${only[*]:-}" != contributor ]; then
  for deb in "${@:-$(scripts/build-deb.sh)}"; do
    debs+=("$(realpath "$deb")")
  done
fi
# The roots this run tests, by name.
roots=()
chosen contributor && roots+=(contributor)
for deb in "${debs[@]}"; do
  for suite in bookworm trixie; do
    name=$suite-$(dpkg-deb -f "$deb" Architecture)
    chosen "$name" && roots+=("$name")
  done
done

# skip_all WHY: each root skipped, saying why.
skip_all() {
  local name
  for name in "${roots[@]}"; do
    tests/report.py record skipped "$name" "$1"
  done
  skip "$1"
}
is_root || skip_all "chroot and mounts need root"
# A mount namespace's private mounts need / to be a mount point, which a chroot's is not: so it is
# inside the Debian 13 root, whose own test command comes here.
awk '$5 == "/" {found = 1} END {exit !found}' /proc/self/mountinfo ||
  skip_all "/ is no mount point here, as in a chroot: no private mounts"
install_deps
work=build/debian-roots
mkdir -p "$work"

# copy_sources DIR: the sources as they are in this work tree, changes not yet committed included,
# as one commit of the same time as this tree's last, which the scripts read (SOURCE_DATE_EPOCH).
copy_sources() {
  local dir=$1 when
  mkdir "$dir"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$dir"
  when=$(git log -1 --format=%ct)
  git -C "$dir" init -q
  git -C "$dir" add -A
  GIT_AUTHOR_DATE=@$when GIT_COMMITTER_DATE=@$when git -C "$dir" -c user.name=velmorin \
    -c user.email=velmorin@localhost -c commit.gpgsign=false commit -q -m "$(git log -1 --format=%s)"
}

# contributor: Debian 13 as a contributor has it, running the README's two commands.
contributor() {
  echo "== Debian 13 as a contributor has it: the README's two commands"
  local started=$SECONDS tarball
  system=$work/trixie-contributor
  trap 'remove_root "$system"' EXIT
  # Made by scripts/install-deps.sh, run inside as on a new machine, and without the packages only
  # recommended: what it names must be enough. Made again when that script changes.
  tarball=$(root_tarball trixie-contributor trixie "$machine" --with scripts/install-deps.sh \
    --customize-hook='chroot "$1" /tmp/install-deps.sh')
  unpack_root "$tarball" "$system"
  # The tarball keeps whole seconds of each time stamp, so fontconfig takes its caches for
  # stale: they are made again here, as a machine has them. Otherwise the first programs remake
  # them, and openbox, slowed down so at its start, loses the windows that the tests map meanwhile.
  in_root "$system" fc-cache
  copy_sources "$system/src"
  in_root "$system" sh -c 'g++ --version | head -1; clang --version | head -1
    dpkg-query -W libqt6core6t64 wine weston appstream lintian'
  # As this run was asked for: in CI, or with the fuzzers' time set.
  local asked=() name
  for name in CI VELMORIN_FUZZ_SECONDS; do
    [ -z "${!name:-}" ] || asked+=("$name=${!name}")
  done
  # Each of its lines marked, beside this machine's own.
  if in_root --offline "$system" "${asked[@]}" sh -c 'cd /src && scripts/run.sh' 2>&1 |
    sed -u 's/^/trixie| /'; then
    tests/report.py record passed "scripts/run.sh"
  else
    tests/report.py record failed "scripts/run.sh" "it failed on Debian 13 (above)"
  fi
  local status=0
  in_root --offline "$system" "${asked[@]}" sh -c 'cd /src && scripts/test.sh' 2>&1 |
    sed -u 's/^/trixie| /' || status=$?
  # Its checks, each named after its part there.
  local results=$system/src/build/test-results
  if [ -s "$results/parts" ]; then
    tests/report.py merge "$results"
  else
    tests/report.py record failed "scripts/test.sh" "it ended with $status, reporting no check"
  fi
  echo "Debian 13 ran both commands in $((SECONDS - started)) s"
  remove_root "$system"
}

# package_on SUITE DEB: DEB installed on a minimal SUITE of its architecture and its program
# tested there. The package's dependencies are fetched once, when the root is made: installing
# the package then needs no network.
package_on() {
  local suite=$1 deb=$2 arch depends started=$SECONDS
  arch=$(dpkg-deb -f "$deb" Architecture)
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "== The package on a minimal $suite for $arch: install and run $(basename "$deb")"
  local tarball installed status
  # A subshell of its own (below): the root goes with it, however it ends.
  system="$work/$suite-$arch-package"
  trap 'remove_root "$system"' EXIT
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

status=0
if chosen contributor; then
  contributor
fi
# The minimal roots all at once, each on a desktop of its own: under emulation, installing takes
# minutes of one core. Each one's output follows when it is done.
started=$SECONDS
runs=()
for deb in "${debs[@]}"; do
  arch=$(dpkg-deb -f "$deb" Architecture)
  unable=$([ "$arch" = "$machine" ] || unable_to_cross "$arch")
  for suite in bookworm trixie; do
    chosen "$suite-$arch" || continue
    if [ -n "$unable" ]; then
      tests/report.py record skipped "$suite-$arch" "$unable"
      continue
    fi
    log="$work/$suite-$arch.log"
    package_on "$suite" "$deb" >"$log" 2>&1 &
    runs+=("$!:$suite-$arch")
  done
done
for run in "${runs[@]}"; do
  name=${run#*:}
  if wait "${run%%:*}"; then
    cat "$work/$name.log"
    tests/report.py record passed "$name"
  else
    cat "$work/$name.log"
    tests/report.py record failed "$name" "$(tail -n 1 "$work/$name.log")"
    status=1
  fi
done
[ ${#runs[@]} -eq 0 ] || echo "The minimal roots installed and tested in $((SECONDS - started)) s"
exit $status
