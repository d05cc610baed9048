#!/usr/bin/env bash
# Cross-builds the release preset for the Debian architecture ARCH (such as arm64) in this work
# tree's Debian 12 root for it (scripts/roots.sh, cross_root), warnings as errors, in
# build/release-ARCH, and runs its unit and Qt (offscreen) tests there under emulation. Needs
# root (chroot, namespaces) and Linux 6.7 or later (scripts/emulate.sh); without them, says so and
# tests nothing.
#
#   scripts/test-cross.sh ARCH
. "$(dirname "$0")/common.sh"
. scripts/roots.sh
arch=${1:?usage: scripts/test-cross.sh ARCH}
exit_unless_can_cross "$arch" "The $arch build"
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
in_root "$root" --share "$PWD" -- DEB_HOST_ARCH="$arch" VELMORIN_DEPENDENCIES_INSTALLED=1 bash -c "
  . '$PWD/scripts/common.sh' &&
  build_preset release -B '$build' --toolchain cmake/debian-cross.cmake &&
  ctest --test-dir '$build' --label-exclude e2e -j \$jobs --output-on-failure"
[ "$(machine_binfmts)" = "$binfmts" ] || {
  echo "test-cross: this machine's binfmt_misc changed: $(machine_binfmts | tr '\n' ' ')" >&2
  exit 1
}
echo "The $arch build made and tested in $((SECONDS - started)) s"
