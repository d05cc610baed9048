#!/usr/bin/env bash
# Runs COMMAND inside the Debian root file system ROOT, as root, with /proc, pseudo-terminals of
# its own and each PATH of this machine (a socket, a directory) at the same place inside. The
# mounts are made in a mount namespace of the command's own: they go when the command ends,
# however it ends, and this machine's own mounts never see them. A root that holds another
# architecture than this machine's (an arm64 system, or arm64 libraries beside the machine's own)
# has its programs run under emulation (scripts/emulate.sh). The command keeps this process's id,
# so that a window it opens can be told by its process.
#
#   scripts/in-root.sh ROOT [--share PATH]... [--] COMMAND [ARG...]
set -euo pipefail
if [ "${1:-}" != --in-namespace ]; then
  exec unshare --mount --propagation private -- "$0" --in-namespace "$@"
fi
shift
root=$(realpath "$1")
shift
shares=()
while [ "${1:-}" = --share ]; do
  shares+=("$2")
  shift 2
done
[ "${1:-}" = -- ] && shift

mount -t proc proc "$root/proc"
# Pseudo-terminals of the root's own (apt writes its log through one).
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
for path in "${shares[@]}"; do
  if [ -d "$path" ]; then
    mkdir -p "$root$path"
  else
    mkdir -p "$root$(dirname "$path")"
    [ -e "$root$path" ] || : >"$root$path"
  fi
  mount --bind "$path" "$root$path"
done
foreign=$(grep -vxF "$(dpkg --print-architecture)" "$root/var/lib/dpkg/arch" 2>/dev/null |
  paste -sd, || true)
[ -z "$foreign" ] ||
  exec "$(dirname "$(realpath "$0")")/emulate.sh" "$foreign" -- chroot "$root" "$@"
exec chroot "$root" "$@"
