#!/usr/bin/env bash
# Cross-builds the release preset for the Debian architecture ARCH (such as arm64) in this work
# tree's Debian 12 root for it (scripts/roots.sh, cross_root), warnings as errors, in
# build/release-ARCH, and runs its unit and Qt (offscreen) tests there under emulation, each
# reported as a check (tests/report.py); CTEST_ARG... go to ctest (-R NAME runs one test). Needs
# root (chroot, namespaces) and Linux 6.7 or later (scripts/emulate.sh); without them, says why
# it skipped.
#
#   scripts/test-cross.sh ARCH [CTEST_ARG...]
. "$(dirname "$0")/common.sh"
. scripts/roots.sh
arch=${1:?usage: scripts/test-cross.sh ARCH [CTEST_ARG...]}
shift
skip_unless_can_cross "$arch" "The $arch build"
scripts/make-locales.sh build/locales

# The emulators are registered in a namespace of the tests' own, never in this machine's
# binfmt_misc, which is looked at here in a mount namespace of this script's own.
machine_binfmts() {
  unshare --mount --propagation private sh -c \
    'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc && ls /proc/sys/fs/binfmt_misc'
}
binfmts=$(machine_binfmts)

started=$SECONDS
root=$(cross_root "$arch")
build=build/release-$arch
junit=$PWD/$build/results.xml
rm -f "$junit"
status=0
in_root "$root" --share "$PWD" -- DEB_HOST_ARCH="$arch" VELMORIN_DEPENDENCIES_INSTALLED=1 bash -c '
  . "$1/scripts/common.sh" &&
  build_preset release -B "$2" --toolchain cmake/debian-cross.cmake &&
  ctest --test-dir "$2" --label-exclude e2e -j "$jobs" --output-on-failure --output-junit "$3" \
    "${@:4}"' _ "$PWD" "$build" "$junit" "$@" || status=$?
[ ! -f "$junit" ] || tests/report.py ctest "$junit" "scripts/test-cross.sh $arch"
now=$(machine_binfmts)
if [ "$now" = "$binfmts" ]; then
  tests/report.py record passed "binfmt_misc of this machine as it was"
else
  tests/report.py record failed "binfmt_misc of this machine as it was" "now: ${now//$'\n'/ }"
  status=1
fi
echo "The $arch build made and tested in $((SECONDS - started)) s"
exit $status
