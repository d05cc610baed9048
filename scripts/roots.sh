# Sourced after common.sh: Debian root file systems made by mmdebstrap from the mirror of this
# machine's apt sources (DEBIAN_MIRROR, if set). Each is kept as a tarball in a cache outside the
# work tree (VELMORIN_ROOT_CACHE, ~/.cache/velmorin/debian-roots unless set), named after the root
# and a digest of what makes it (its options and the files it is made with), so that every clone
# on this machine reuses it and a root is made again only when what it holds changes; several of
# one name (branches that differ in it) live side by side, and one unused for a week goes the
# next time any root is asked for (a root that no script names any more among them). Removing the
# cache fetches them all anew. Needs root (chroot, mounts).

root_cache=${VELMORIN_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmorin/debian-roots}

debian_mirror() {
  local codename mirror
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mirror=${DEBIAN_MIRROR:-$(apt-get indextargets --format '$(REPO_URI)' "Codename: $codename" \
    "Identifier: Packages" | head -1)}
  [ -n "$mirror" ] || {
    echo "no Debian mirror in this machine's apt sources; set DEBIAN_MIRROR" >&2
    return 1
  }
  echo "$mirror"
}

# root_tarball NAME SUITE ARCHITECTURES [--with FILE]... [MMDEBSTRAP OPTION...]: prints the path
# of the cached tarball of a root of SUITE for ARCHITECTURES (comma-separated, the root's own
# first, such as "arm64" or "amd64,arm64") with nothing but what the options include, making it
# first if the cache lacks it. Each FILE of this tree is copied into the root's /tmp before its
# customize hooks run, which may use it; the root is keyed by each one's contents as by the
# options. A root of another architecture than this machine's is made under emulation.
root_tarball() {
  local name=$1 suite=$2 arches=$3
  shift 3
  local files=() copies=()
  while [ "${1:-}" = --with ]; do
    files+=("$2")
    copies+=("--customize-hook=copy-in $2 /tmp")
    shift 2
  done
  local options=(--variant=apt --aptopt='APT::Install-Recommends "false"' "--architectures=$arches"
    "${copies[@]}" "$@")
  local digest tarball file
  # Runs of blanks count as one: a hook's text wrapped otherwise is still the same root.
  digest=$({
    printf '%s\0' "$suite" "${options[@]}" | tr -s '[:space:]' ' '
    for file in "${files[@]}"; do
      sha256sum <"$file"
    done
  } | sha256sum | cut -c1-16)
  tarball=$root_cache/$name-$digest.tar
  mkdir -p "$root_cache"
  (
    # One run makes a root; another that needs the same one waits for it.
    flock 9
    if [ ! -f "$tarball" ]; then
      local mirror emulate=()
      mirror=$(debian_mirror)
      echo "Making the $suite root $name ($arches) from $mirror" >&2
      rm -f "$root_cache/$name"-*.part
      if [ "${arches%%,*}" != "$(dpkg --print-architecture)" ]; then
        # A user namespace may not mount /proc or /sys: the packages' scripts go without them.
        emulate=(scripts/emulate.sh "${arches%%,*}" --)
        options+=(--skip=chroot/mount/proc,chroot/mount/sys)
      fi
      "${emulate[@]}" mmdebstrap --quiet "${options[@]}" --format=tar "$suite" \
        "$tarball.$$.part" "$mirror" >&2
      mv "$tarball.$$.part" "$tarball"
    fi
    touch "$tarball"
    find "$root_cache" -maxdepth 1 -name "*.tar" ! -path "$tarball" -mtime +6 -delete
  ) 9>"$root_cache/$name.lock"
  echo "$tarball"
}

# unable_to_cross ARCH: prints why this machine cannot build and run programs for the Debian
# architecture ARCH here, if it cannot; the emulator is installed first where it is missing.
unable_to_cross() {
  if ! is_root; then
    echo "it is cross-built and run in Debian roots, which needs root"
    return
  fi
  install_deps
  why=$(scripts/emulate.sh "$1" -- true 2>&1) || echo "${why#emulate: }"
}

# skip_unless_can_cross ARCH WHAT: ends the calling script as skipped, saying why, where this
# machine cannot build and run programs for ARCH.
skip_unless_can_cross() {
  local unable
  unable=$(unable_to_cross "$1")
  [ -z "$unable" ] || skip "$2: $unable"
}

# Every mount is made in a mount namespace of its own (scripts/in-root.sh) and goes with it; this
# is the proof, before an unpacked root is removed.
no_mounts_under() {
  local left
  left=$(awk -v dir="$(realpath "$1")/" 'index($5 "/", dir) == 1 {print $5}' /proc/self/mountinfo)
  [ -z "$left" ] || {
    echo "still mounted: $left" >&2
    return 1
  }
}

remove_root() {
  [ -e "$1" ] || return 0
  no_mounts_under "$1"
  rm -rf "$1"
}

# unpack_root TARBALL DIR: DIR made afresh from TARBALL.
unpack_root() {
  remove_root "$2"
  mkdir -p "$2"
  tar -xf "$1" -C "$2"
}

# cross_root ARCH: prints the directory of this work tree's Debian 12 root that cross-builds for
# the Debian architecture ARCH: this machine's compiler for ARCH, Qt's tools, and the libraries
# the program and its tests link for ARCH beside them, with their package database, from which
# dpkg-shlibdeps tells the package's dependencies; its tests run there under emulation. Kept in
# build/cross-roots, unpacked again when its tarball changes.
cross_root() {
  local arch=$1 build_arch gnu_type tarball dir=build/cross-roots/$1
  build_arch=$(dpkg --print-architecture)
  gnu_type=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  local tools=(cmake ninja-build build-essential dpkg-dev debhelper file "g++-$gnu_type"
    qemu-user-static qt6-base-dev googletest librsvg2-bin appstream desktop-file-utils
    fonts-dejavu-core fonts-liberation tzdata)
  local libraries=(qt6-base-dev libgl-dev libxcb1-dev libfontconfig-dev)
  tarball=$(root_tarball "bookworm-cross-$arch" bookworm "$build_arch,$arch" \
    --include="$(IFS=,; echo "${tools[*]},${libraries[*]/%/:$arch}")")
  mkdir -p build/cross-roots
  (
    # Two builds that need the root at once find it unpacked once.
    flock 9
    if [ "$(cat "$dir.from" 2>/dev/null)" != "$tarball" ]; then
      echo "Unpacking $(basename "$tarball") into $dir" >&2
      rm -f "$dir.from"
      unpack_root "$tarball" "$dir"
      echo "$tarball" >"$dir.from"
    fi
  ) 9>"$dir.lock"
  echo "$dir"
}

# in_root [--offline] ROOT [--share PATH]... [--] COMMAND [ARG...]: COMMAND in ROOT with the
# root's own programs and nothing of this machine's environment (scripts/in-root.sh --bare).
in_root() { scripts/in-root.sh --bare "$@"; }
