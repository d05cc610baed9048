#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang and runs each for a bounded time from its starting
# inputs, all at once (each keeps one core), each reported as a check (tests/report.py). A crash, a
# hang or a sanitizer finding fails its target.
#
#   scripts/fuzz.sh [TARGET...]
. "$(dirname "$0")/common.sh"
seconds=${VELMORIN_FUZZ_SECONDS:-30}

build_preset fuzz
targets=("$@")
if [ $# -eq 0 ]; then
  for target in build/fuzz/fuzz/*_fuzzer; do
    targets+=("$(basename "$target")")
  done
fi
runs=()
for name in "${targets[@]}"; do
  corpus=build/fuzz/found/$name
  mkdir -p "$corpus"
  echo "-- $name for ${seconds}s"
  build/fuzz/fuzz/"$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -print_final_stats=0 "$corpus" "fuzz/corpus/$name" 2>"build/fuzz/$name.log" &
  runs+=("$!:$name")
done
failed=0
for run in "${runs[@]}"; do
  name=${run#*:}
  if wait "${run%%:*}"; then
    tests/report.py record passed "$name"
  else
    tail -n 60 "build/fuzz/$name.log"
    tests/report.py record failed "$name" "see build/fuzz/$name.log (alone: scripts/fuzz.sh $name)"
    failed=1
  fi
done
exit $failed
