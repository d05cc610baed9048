#!/usr/bin/env bash
# Runs every test of the project on this machine, installing what is missing first. Its parts
# (README.md, "For developers", has the table) run side by side where one does not need
# another's result: the layout, the sanitized Linux build and its tests, the fuzzers, the arm64
# cross-build with its tests under emulation, the Debian packages for amd64 and arm64, this whole
# command again on a Debian 13 root file system, the source package built in minimal Debian 12
# and 13 ones, tested there by autopkgtest and built again by reprotest, the Windows cross-build
# with its tests under Wine, and the release files. Each part reports its checks
# (tests/report.py) and writes its output to build/test-results/PART.log, shown here when
# anything of it failed; a part that fails stops no other. The command ends with each part's
# counts, what failed and what was skipped, and the line "N passed, N failed, N skipped"; it fails
# when any check failed.
. "$(dirname "$0")/common.sh"

scripts/install-deps.sh
export VELMORIN_DEPENDENCIES_INSTALLED=1
scripts/make-locales.sh build/locales

results=build/test-results
rm -rf "$results"
mkdir -p "$results"
parts=()
declare -A running=()

# part NAME COMMAND...: starts COMMAND, as the part NAME, beside the parts already running.
part() {
  local name=$1
  shift
  parts+=("$name")
  echo "$name" >>"$results/parts"
  run_part "$name" "$@" &
  running[$name]=$!
}

# after NAME...: waits until those parts have ended.
after() {
  local name
  for name; do
    wait "${running[$name]}" || true
  done
}

run_part() {
  local name=$1 status started=$SECONDS
  shift
  local checks=$PWD/$results/$name log=$results/$name.log
  : >"$checks"
  echo "== $name: started"
  set +e
  (
    set -e
    VELMORIN_RESULTS=$checks "$@"
  ) </dev/null >"$log" 2>&1
  status=$?
  set -e
  local counts
  counts=$(tests/report.py close "$checks" "$name" "$status" "$log")
  # One part's report at a time, whole.
  (
    flock 8
    if grep -q '^failed' "$checks"; then
      echo "== $name: output ($log)"
      cat "$log"
    fi
    echo "== $name: $counts, in $((SECONDS - started)) s"
  ) 8>"$results/.output"
}

# Every file that clang-format would change is a failed check of its own.
layout() {
  local report file line
  if report=$(git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run -Werror 2>&1); then
    tests/report.py record passed "clang-format"
    return
  fi
  echo "$report"
  grep -E '^[^ :]+:[0-9]+:[0-9]+: error' <<<"$report" | awk -F: '!seen[$1]++' |
    while IFS=: read -r file line _; do
      tests/report.py record failed "$file" "not laid out as clang-format lays it out, from line \
$line (clang-format -i $file)"
    done
  return 1
}

linux() {
  build_preset dev
  ctest_checks dev
}

# The longest part first: it needs nothing but the sources.
part debian-13 scripts/test-debian-roots.sh
part layout layout
part linux linux
part fuzz scripts/fuzz.sh
part arm64 scripts/test-cross.sh arm64
part package scripts/test-package.sh
part package-arm64 scripts/test-package.sh arm64
part windows scripts/test-windows.sh

# The packages those parts built, where they could build them.
after package package-arm64
part debian-source tests/debian/package_test.py \
  $(compgen -G 'build/deb-arm64/velmorin_*_arm64.deb' >/dev/null && echo --arm64 build/deb-arm64)
after windows
part release scripts/test-release.sh --same-as-tested

after "${parts[@]}"
tests/report.py summary "$results" "${parts[@]}"
