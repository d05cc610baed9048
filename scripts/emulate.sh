#!/usr/bin/env bash
# Runs COMMAND where the programs of the Debian architectures ARCH (comma-separated, such as
# arm64) run through qemu-user-static's emulators, leaving this machine's own binfmt_misc alone:
# the command runs in a user namespace of its own, ids 0-65535 mapped one to one (a root file
# system's owners stay what they are), with a mount namespace of its own, where a binfmt_misc of
# that user namespace registers each emulator with the F flag (the kernel opens it at once, so
# that it also runs the programs of a chroot that does not hold it). Both namespaces go when the
# command ends, however it ends. The command keeps this process's id, and runs in the directory
# this was started in. Needs root.
#
#   scripts/emulate.sh ARCH[,ARCH...] [--] COMMAND [ARG...]
. "$(dirname "$0")/common.sh"
if [ -z "$again" ]; then
  arches=$1
  shift
  [ "${1:-}" = -- ] && shift
  # The kernel makes no user namespace for a process in a chroot, nor where they are turned off.
  refused=$(unshare --user true 2>&1) ||
    fail "no user namespace can be made here, as in a chroot (${refused:-unshare failed})"
  # Root writes the new namespace's id maps itself (unshare's --map-users would ask newuidmap,
  # which has no range for root), from a helper outside it: this process, once inside, says so
  # on one pipe and waits on the other until the maps are written.
  coproc mapper {
    read -r _ &&
      printf '0 0 65536\n' >"/proc/$$/uid_map" && printf '0 0 65536\n' >"/proc/$$/gid_map" &&
      echo mapped
  }
  # Opened afresh, not duplicated: bash keeps a coprocess's own descriptors from the command.
  exec 3>"/proc/self/fd/${mapper[1]}" 4<"/proc/self/fd/${mapper[0]}"
  run_again unshare --user --mount --propagation private -- "$invoked_from" "$arches" "$@"
fi
dir=$1
arches=$2
shift 2
echo inside >&3
read -r mapped <&4 || true
exec 3>&- 4<&-
[ "$mapped" = mapped ] || fail "no user namespace to map"

mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
  fail "Linux $(uname -r) gives a user namespace no binfmt_misc of its own (6.7 and later do)"
for arch in ${arches//,/ }; do
  cpu=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null) ||
    fail "unknown architecture $arch"
  conf=/usr/lib/binfmt.d/qemu-$cpu.conf
  [ -f "$conf" ] || fail "no emulator for $arch: $conf (qemu-user-static) is missing"
  cat "$conf" >/proc/sys/fs/binfmt_misc/register
done
cd "$dir"
exec "$@"
