#!/usr/bin/env bash
# The sources on Debian 13 as a new contributor has it, in a root file system made from Debian's
# packages with mmdebstrap and kept in a cache outside the work tree (scripts/roots.sh), with
# nothing but what scripts/install-deps.sh installs there: it runs the README's two commands on the
# sources, scripts/run.sh shows the window and scripts/test.sh passes all of it. (The package on
# minimal Debian 12 and 13 systems is autopkgtest's: tests/debian/package_test.py.) Each check is
# reported by name (tests/report.py): the contributor's scripts/run.sh, then each check of its
# scripts/test.sh, named after their part. The root is unpacked into build/debian-roots and
# removed after. Needs root (chroot, mounts) and a machine whose / is a mount point (not a chroot,
# where no private mounts can be made); elsewhere, says so and skips.
#
#   scripts/test-debian-roots.sh
. "$(dirname "$0")/common.sh"
. scripts/roots.sh
machine=$(dpkg --print-architecture)
roots=(contributor)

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

contributor
