#!/usr/bin/env bash
# Runs COMMAND where the programs of the Debian architectures ARCH (comma-separated, such as
# arm64) run through qemu-user-static's emulators, leaving this machine's own binfmt_misc alone:
# the command runs in a user namespace of its own, ids 0-65535 mapped one to one (a root file
# system's owners stay what they are), with a mount namespace of its own, where a binfmt_misc of
# that user namespace registers each emulator with the F flag (the kernel opens it at once, so
# that it also runs the programs of a chroot that does not hold it). Both namespaces go when the
# command ends, however it ends. The command keeps this process's id. Needs root.
#
#   scripts/emulate.sh ARCH[,ARCH...] [--] COMMAND [ARG...]
set -euo pipefail
fail() {
  echo "emulate: $*" >&2
  exit 1
}
if [ "${1:-}" != --inside ]; then
  arches=$1
  shift
  [ "${1:-}" = -- ] && shift
  # The kernel makes no user namespace for a process in a chroot, nor where they are turned off.
  refused=$(unshare --user true 2>&1) ||
    fail "no user namespace can be made here, as in a chroot (${refused:-unshare failed})"
  # A process that makes both namespaces and waits in them, for this one to join. Root writes its
  # id maps itself: unshare's --map-users would ask newuidmap, which has no range for root.
  holder=$(unshare --user --mount --propagation private -- sleep infinity \
    </dev/null >/dev/null 2>&1 & echo $!)
  trap 'kill "$holder" 2>/dev/null || true' EXIT
  for _ in $(seq 500); do
    [ "$(readlink "/proc/$holder/ns/user")" != "$(readlink /proc/self/ns/user)" ] && break
    sleep 0.01
  done
  printf '0 0 65536\n' 2>/dev/null >"/proc/$holder/uid_map" || fail "no user namespace to map"
  printf '0 0 65536\n' >"/proc/$holder/gid_map"
  # The working directory is entered again by its name inside: one carried across would be that of
  # the mount namespace left behind, which no longer shows the mounts made in it.
  exec nsenter --user --mount --target "$holder" -- \
    "$(realpath "$0")" --inside "$holder" "$PWD" "$arches" "$@"
fi
holder=$2
dir=$3
arches=$4
shift 4
kill "$holder"
cd "$dir"

mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
  fail "Linux $(uname -r) gives a user namespace no binfmt_misc of its own (6.7 and later do)"
for arch in ${arches//,/ }; do
  cpu=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null) ||
    fail "unknown architecture $arch"
  conf=/usr/lib/binfmt.d/qemu-$cpu.conf
  [ -f "$conf" ] || fail "no emulator for $arch: $conf (qemu-user-static) is missing"
  cat "$conf" >/proc/sys/fs/binfmt_misc/register
done
exec "$@"
