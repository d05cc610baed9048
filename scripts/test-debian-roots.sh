#!/usr/bin/env bash
# The sources on Debian 13 as a new contributor has it, in a root file system made from Debian's
# packages with mmdebstrap and kept in a cache outside the work tree (scripts/roots.sh), with
# nothing but what scripts/install-deps.sh installs there: it runs the README's two commands on the
# sources, scripts/run.sh shows the window and scripts/test.sh passes all of it. (The package on
# minimal Debian 12 and 13 systems is autopkgtest's, tests/debian/package_test.py.) The root is
# unpacked into build/debian-roots and removed after. Needs root (chroot, mounts) and a machine
# whose / is a mount point (not a chroot, where no private mounts can be made); elsewhere, says so
# and tests nothing.
#
#   scripts/test-debian-roots.sh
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
# A mount namespace's private mounts need / to be a mount point, which a chroot's is not: so it is
# inside the Debian 13 root, whose own test command comes here.
if ! awk '$5 == "/" {found = 1} END {exit !found}' /proc/self/mountinfo; then
  echo "Debian roots: skipped (/ is no mount point here, as in a chroot: no private mounts)"
  exit 0
fi
[ "${VELMORIN_DEPENDENCIES_INSTALLED:-}" = 1 ] || scripts/install-deps.sh
work=build/debian-roots
machine=$(dpkg --print-architecture)

clean_work() { remove_root "$work"; }
clean_work  # what a run that was killed left
trap clean_work EXIT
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

echo "== Debian 13 as a contributor has it: the README's two commands"
started=$SECONDS
contributor="$work/trixie-contributor"
# Made by scripts/install-deps.sh, run inside as on a new machine, and without the packages only
# recommended: what it names must be enough. Made again when that script changes.
tarball=$(root_tarball trixie-contributor trixie "$machine" \
  --customize-hook="copy-in scripts/install-deps.sh /tmp" \
  --customize-hook='chroot "$1" /tmp/install-deps.sh' \
  --customize-hook=": what install-deps.sh holds: $(sha256sum <scripts/install-deps.sh |
    cut -c1-64)")
unpack_root "$tarball" "$contributor"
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
remove_root "$contributor"
