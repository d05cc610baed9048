#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang and runs each for a bounded time from its starting inputs.
# A crash, a hang or a sanitizer finding fails the run.
. "$(dirname "$0")/common.sh"
seconds=${VELMORIN_FUZZ_SECONDS:-30}

build_preset fuzz
for target in build/fuzz/fuzz/*_fuzzer; do
  name=$(basename "$target")
  corpus=build/fuzz/found/$name
  mkdir -p "$corpus"
  echo "-- $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=0 \
    "$corpus" "fuzz/corpus/$name" 2>build/fuzz/$name.log || {
    tail -n 60 "build/fuzz/$name.log"
    exit 1
  }
done
