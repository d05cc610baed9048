#!/usr/bin/env bash
# Compiles the locales that the tests read into DIR (default build/locales), leaving the system's
# own locales untouched. Tests find them through LOCPATH=DIR.
set -euo pipefail
dir=${1:-build/locales}
mkdir -p "$dir"
# Names such as "it_IT.UTF-8"; one 8-bit locale checks the conversion of its texts to UTF-8.
for locale in it_IT.UTF-8 de_DE.UTF-8 en_US.UTF-8 ja_JP.UTF-8 fi_FI.UTF-8 it_IT.ISO-8859-1; do
  [ -f "$dir/$locale/LC_TIME" ] && continue
  # localedef warns, and exits non-zero, about details of some sources; the files are still made.
  localedef --no-archive -i "${locale%%.*}" -f "${locale#*.}" "$dir/$locale" 2>/dev/null ||
    [ -f "$dir/$locale/LC_TIME" ]
done
