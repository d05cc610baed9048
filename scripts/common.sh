# Sourced by the scripts: they run from the top of the tree, stop at the first failure, run one
# job per core, and build through build_preset.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(nproc)

# build_preset PRESET [-B DIR] [-DNAME=VALUE...] [--target TARGET...]: installs what is missing,
# configures PRESET (in DIR instead of the preset's own directory) with the options given and
# builds it, or only the targets named.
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
  scripts/install-deps.sh
  cmake --preset "$preset" "${options[@]}" >/dev/null
  cmake --build "${where[@]}" -j "$jobs" "${targets[@]}"
}
