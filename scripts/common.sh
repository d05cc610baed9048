# Sourced by the scripts: they run from the top of the tree (the caller's directory is kept in
# invoked_from), stop at the first failure, run one job per core, and build through build_preset.
set -euo pipefail
invoked_from=$PWD
self=$(realpath "$0")
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(nproc)

# fail MESSAGE...: ends the script, failing, with MESSAGE after the script's name.
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}

# skip WHY...: ends the script as skipped, saying why on its last line; the test command counts
# exit code 77 as skipped.
skip() {
  echo "skipped: $*"
  exit 77
}

is_root() { [ "$(id -u)" -eq 0 ]; }

# install_deps: what building and testing need, installed where missing; once the test command
# has done it for all its steps (VELMORIN_DEPENDENCIES_INSTALLED=1), not looked at again.
install_deps() {
  [ "${VELMORIN_DEPENDENCIES_INSTALLED:-}" = 1 ] && return
  scripts/install-deps.sh >&2
  export VELMORIN_DEPENDENCIES_INSTALLED=1
}

# date_from_commit: SOURCE_DATE_EPOCH exported, the last commit's time unless set, so that two
# builds of one commit give the same bytes.
date_from_commit() {
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) || fail "not a git checkout; set SOURCE_DATE_EPOCH"
  fi
  export SOURCE_DATE_EPOCH
}

# The one way a script runs itself again in another context, such as a namespace of its own:
# run_again CONTEXT... -- ARG... ends this script by executing CONTEXT, a command that runs the
# command after it there (unshare), with this script and ARG... after it; the process keeps its
# id. In the run again, `again` is set.
again=
if [ "${VELMORIN_AGAIN:-}" = "$(basename "$0")" ]; then
  again=1
fi
unset VELMORIN_AGAIN
run_again() {
  local context=()
  while [ "$1" != -- ]; do
    context+=("$1")
    shift
  done
  shift
  exec "${context[@]}" env VELMORIN_AGAIN="$(basename "$0")" "$self" "$@"
}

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
  install_deps
  cmake --preset "$preset" "${options[@]}" >/dev/null
  cmake --build "${where[@]}" -j "$jobs" "${targets[@]}"
}

# ctest_checks PRESET [CTEST_ARG...]: runs the tests of PRESET, each reported as a check
# (tests/report.py); fails when ctest does.
ctest_checks() {
  local preset=$1 status=0
  shift
  local junit=$PWD/build/$preset/results.xml
  rm -f "$junit"
  ctest --preset "$preset" -j "$jobs" --output-junit "$junit" "$@" || status=$?
  [ ! -f "$junit" ] || tests/report.py ctest "$junit" "ctest --preset $preset"
  return $status
}
