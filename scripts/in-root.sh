#!/usr/bin/env bash
# Runs COMMAND inside the Debian root file system ROOT, as root, with /proc, pseudo-terminals of
# its own and each PATH of this machine (a socket, a directory) at the same place inside. The
# mounts are made in a mount namespace of the command's own: they go when the command ends,
# however it ends, and this machine's own mounts never see them. A root that holds another
# architecture than this machine's (an arm64 system, or arm64 libraries beside the machine's own)
# has its programs run under emulation (scripts/emulate.sh). The command keeps this process's id,
# so that a window it opens can be told by its process.
#
# --offline: in a network namespace of its own too, where nothing can be fetched, and where the X
#   displays started inside, whose abstract sockets belong to the network namespace, are apart
#   from this machine's.
# --bare: with the root's own programs and nothing of this machine's environment; NAME=VALUE
#   words before COMMAND set what it has.
#
#   scripts/in-root.sh [--offline] [--bare] ROOT [--share PATH]... [--] COMMAND [ARG...]
. "$(dirname "$0")/common.sh"
namespaces=(--mount --propagation private)
bare=()
while :; do
  case ${1:-} in
    --offline) namespaces+=(--net) ;;
    --bare)
      bare=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
        DEBIAN_FRONTEND=noninteractive)
      ;;
    *) break ;;
  esac
  shift
done
root=$(cd "$invoked_from" && realpath "$1")
shift
shares=()
while [ "${1:-}" = --share ]; do
  case $2 in
    /*) shares+=("$2") ;;
    *) shares+=("$invoked_from/$2") ;;
  esac
  shift 2
done
[ "${1:-}" = -- ] && shift
if [ -z "$again" ]; then
  # Again with the paths as found here; the namespaces made already.
  resolved=()
  [ ${#bare[@]} -eq 0 ] || resolved+=(--bare)
  resolved+=("$root")
  for path in "${shares[@]}"; do
    resolved+=(--share "$path")
  done
  run_again unshare "${namespaces[@]}" -- "${resolved[@]}" -- "$@"
fi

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
[ -z "$foreign" ] || exec scripts/emulate.sh "$foreign" -- chroot "$root" "${bare[@]}" "$@"
exec chroot "$root" "${bare[@]}" "$@"
