# Sourced by the scripts: they run from the top of the tree, stop at the first failure, run one
# job per core, and build through build_preset.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(nproc)

# build_preset PRESET [-B DIR] [-DNAME=VALUE...] [--target TARGET...]: installs what is missing,
# configures PRESET (in DIR instead of the preset's own directory) with the options given and
# builds it, or only the targets named. Where the caller installed the dependencies already
# (VELMORIN_DEPENDENCIES_INSTALLED=1, as scripts/test.sh does once for all its steps), they are
# not looked at again.
build_preset() {
  local preset=$1
  shift
  local options=() targets=() where=(--preset "$preset")
  while [ $# -gt 0 ]; do
    case $1 in
      --target)
        targets+=(--target "$2")
        shift 2
        ;;
      -B)
        options+=(-B "$2")
        where=("$2")
        shift 2
        ;;
      *)
        options+=("$1")
        shift
        ;;
    esac
  done
  [ "${VELMORIN_DEPENDENCIES_INSTALLED:-}" = 1 ] || scripts/install-deps.sh
  cmake --preset "$preset" "${options[@]}" >/dev/null
  cmake --build "${where[@]}" -j "$jobs" "${targets[@]}"
}
