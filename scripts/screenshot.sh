#!/usr/bin/env bash
# Renews docs/screenshot-linux.png: the release window with its frame on a virtual X display,
# under Italian regional settings, taken the way the end-to-end tests see the window.
. "$(dirname "$0")/common.sh"

build_preset release --target velmorin
scripts/make-locales.sh build/locales
mkdir -p docs
LOCPATH="$PWD/build/locales" LANG=it_IT.UTF-8 LC_ALL=it_IT.UTF-8 \
  /usr/bin/python3 -B tests/e2e/show.py build/release/app/velmorin \
  --screenshot docs/screenshot-linux.png --window-only
