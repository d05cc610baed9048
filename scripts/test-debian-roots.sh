#!/usr/bin/env bash
# The sources and the package on each Debian release the program supports, in root file systems
# made from Debian's packages with mmdebstrap:
# - Debian 13 as a new contributor has it, with nothing but what scripts/install-deps.sh installs
#   there, runs the README's two commands on the sources: scripts/run.sh shows the window and
#   scripts/test.sh passes all of it;
# - minimal Debian 12 and 13 systems, nothing but the package and its dependencies, install the
#   package that scripts/build-deb.sh made on this machine, and the program they installed passes
#   tests/e2e/debian_root_test.py on a virtual X display of this machine.
# The roots come from the mirror of this machine's apt sources (DEBIAN_MIRROR, if set) and are
# kept as tarballs in build/debian-roots, each remade only when what goes into it changes: a
# second run fetches nothing. Removing that folder fetches them anew. Needs root (chroot, mounts)
# and a machine whose / is a mount point (not a chroot, where no private mounts can be made);
# elsewhere, says so and tests nothing.
#
#   scripts/test-debian-roots.sh [DEB]
. "$(dirname "$0")/common.sh"
fail() {
  echo "test-debian-roots: $*" >&2
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  echo "Debian roots: skipped (chroot and mounts need root)"
  exit 0
fi
# A mount namespace's private mounts need / to be a mount point, which a chroot's is not: so it is
# inside the Debian 13 root, whose own test command comes here.
if ! awk '$5 == "/" {found = 1} END {exit !found}' /proc/self/mountinfo; then
  echo "Debian roots: skipped (/ is no mount point here, as in a chroot: no private mounts)"
  exit 0
fi
[ "${VELMORIN_DEPENDENCIES_INSTALLED:-}" = 1 ] || scripts/install-deps.sh
deb=$(realpath "${1:-$(scripts/build-deb.sh)}")
cache=build/debian-roots
work=$cache/work

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=${DEBIAN_MIRROR:-$(apt-get indextargets --format '$(REPO_URI)' "Codename: $codename" \
  "Identifier: Packages" | head -1)}
[ -n "$mirror" ] || fail "no Debian mirror in this machine's apt sources; set DEBIAN_MIRROR"

# Every mount is made in a mount namespace of its own (scripts/in-root.sh) and goes with it; this
# is the proof, before anything under the work folder is removed.
no_mounts_under() {
  local left
  left=$(awk -v dir="$(realpath "$1")/" 'index($5 "/", dir) == 1 {print $5}' /proc/self/mountinfo)
  [ -z "$left" ] || fail "still mounted: $left"
}
clean_work() {
  [ -d "$work" ] || return 0
  no_mounts_under "$work"
  rm -rf "$work"
}
clean_work  # what a run that was killed left
trap clean_work EXIT
mkdir -p "$work"

# unpack_root NAME SUITE KEY [MMDEBSTRAP OPTION...]: $work/NAME, unpacked from the tarball
# $cache/NAME.tar, which is made first unless it was made for the same KEY.
unpack_root() {
  local name=$1 suite=$2 key=$3
  shift 3
  if [ ! -f "$cache/$name.tar" ] || [ "$(cat "$cache/$name.key" 2>/dev/null)" != "$key" ]; then
    echo "Making the $suite root $name from $mirror"
    rm -f "$cache/$name.tar" "$cache/$name.key"
    mmdebstrap --quiet --variant=apt --aptopt='APT::Install-Recommends "false"' "$@" \
      --format=tar "$suite" "$cache/$name.tar.part" "$mirror"
    mv "$cache/$name.tar.part" "$cache/$name.tar"
    printf '%s' "$key" >"$cache/$name.key"
  fi
  mkdir "$work/$name"
  tar -xf "$cache/$name.tar" -C "$work/$name"
}

# in_root [--offline] DIR COMMAND...: the root's own programs and nothing of this machine's
# environment. Offline, in a network namespace of its own, nothing can be fetched, and the X
# displays started inside, whose abstract sockets belong to the network namespace, are apart from
# this machine's.
in_root() {
  local network=()
  if [ "$1" = --offline ]; then
    network=(unshare --net --)
    shift
  fi
  local dir=$1
  shift
  "${network[@]}" scripts/in-root.sh "$dir" -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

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

echo "== Debian 13 as a contributor has it: the README's two commands"
started=$SECONDS
# Made by scripts/install-deps.sh, run inside as on a new machine, and without the packages only
# recommended: what it names must be enough. Remade when that script changes.
unpack_root trixie-contributor trixie \
  "install-deps.sh $(sha256sum <scripts/install-deps.sh | cut -d' ' -f1)" \
  --customize-hook='copy-in scripts/install-deps.sh /tmp' \
  --customize-hook='chroot "$1" /tmp/install-deps.sh'
contributor="$work/trixie-contributor"
# The tarball keeps whole seconds of each time stamp, so fontconfig takes its caches for stale:
# they are made again here, as a machine has them. Otherwise the first programs remake them, and
# openbox, slowed down so at its start, loses the windows that the tests map meanwhile.
in_root "$contributor" fc-cache
copy_sources "$contributor/src"
in_root "$contributor" sh -c 'g++ --version | head -1; clang --version | head -1
  dpkg-query -W libqt6core6t64 wine weston appstream lintian'
# As this run was asked for: in CI, or with the fuzzers' time set.
asked=()
for name in CI VELMORIN_FUZZ_SECONDS; do
  [ -z "${!name:-}" ] || asked+=("$name=${!name}")
done
# Each of its lines marked, beside this machine's own.
in_root --offline "$contributor" "${asked[@]}" sh -c 'cd /src && scripts/run.sh && scripts/test.sh' \
  2>&1 | sed -u 's/^/trixie| /' || fail "Debian 13: the run or the test command failed"
echo "Debian 13 ran both commands in $((SECONDS - started)) s"
no_mounts_under "$work"
rm -rf "$contributor"

# The package's dependencies, fetched once, when the root is made: installing the package then
# needs no network.
depends=$(dpkg-deb -f "$deb" Depends)
for suite in bookworm trixie; do
  started=$SECONDS
  echo "== The package on a minimal $suite: install and run $(basename "$deb")"
  unpack_root "$suite-package" "$suite" "$depends" --skip=cleanup/apt \
    --customize-hook="chroot \"\$1\" apt-get satisfy --download-only -y -qq \
      --no-install-recommends '$depends'"
  system="$work/$suite-package"
  cp "$deb" "$system/tmp/"
  installed=$(in_root "$system" apt-get install -y -q --no-install-recommends \
    "/tmp/$(basename "$deb")" 2>&1) || fail "$suite: apt-get install failed:"$'\n'"$installed"
  ! grep -E '^Get:[0-9]+ [a-z]+://' <<<"$installed" ||
    fail "$suite: installing fetched from the network; the cached root is stale"
  # Nothing but the package and its dependencies: the recommended Wayland plugin stays out.
  status=$(in_root "$system" dpkg-query -W -f='${db:Status-Abbrev}' qt6-wayland 2>/dev/null || true)
  [[ $status != ii* ]] || fail "$suite: qt6-wayland installed, though only recommended"
  in_root "$system" sh -c 'echo "$(dpkg-query -W | wc -l) packages:" $(dpkg-query -W \
    -f="\${db:Status-Abbrev}\${Package} \${Version}\n" velmorin "libqt6core6*" \
    fonts-dejavu-core fonts-liberation | sed -n "s/^ii *//p")'
  /usr/bin/python3 -B tests/e2e/debian_root_test.py "$system"
  no_mounts_under "$work"
  rm -rf "$system"
  echo "The package on $suite installed and tested in $((SECONDS - started)) s"
done
