#!/usr/bin/env bash
# Compiles the locales that the tests read into DIR (default build/locales), leaving the system's
# own locales untouched. Tests find them through LOCPATH=DIR.
set -euo pipefail
dir=${1:-build/locales}
mkdir -p "$dir"
for name in it_IT de_DE en_US ja_JP fi_FI; do
  [ -f "$dir/$name.UTF-8/LC_TIME" ] && continue
  localedef --no-archive -i "$name" -f UTF-8 "$dir/$name.UTF-8" 2>/dev/null ||
    [ -f "$dir/$name.UTF-8/LC_TIME" ]
done
