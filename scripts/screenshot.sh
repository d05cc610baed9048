#!/usr/bin/env bash
# Renews docs/screenshot-linux.png: the release window with its frame on a virtual X display,
# under Italian regional settings, taken the way the end-to-end tests see the window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/make-locales.sh build/locales
cmake --preset release >/dev/null
cmake --build --preset release --target velmorin
mkdir -p docs
LOCPATH="$PWD/build/locales" LANG=it_IT.UTF-8 LC_ALL=it_IT.UTF-8 \
  /usr/bin/python3 -B tests/e2e/desktop_session.py show build/release/app/velmorin \
  --screenshot docs/screenshot-linux.png --window-only
