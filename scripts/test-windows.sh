#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with mingw-w64 and runs the tests under Wine
# (ctest --preset windows, which CTEST_ARG... go to: -R NAME runs one), each on a virtual X
# display and in a Wine prefix of its own, each reported as a check (tests/report.py).
#
#   scripts/test-windows.sh [CTEST_ARG...]
. "$(dirname "$0")/common.sh"
echo "== Windows: configure and build (mingw-w64)"
build_preset windows
echo "== Windows: tests under Wine"
ctest_checks windows "$@"
