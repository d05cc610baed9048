#!/usr/bin/env bash
# Runs every test of the project on this machine, installing what is missing first:
# the sanitized Linux build and its tests, the fuzzers for a bounded time, the Debian package;
# this whole command again on a Debian 13 root file system, and the package on minimal Debian 12
# and 13 ones; the Windows cross-build with its tests under Wine, and the release files. Exits
# non-zero on the first failure.
. "$(dirname "$0")/common.sh"

scripts/install-deps.sh
export VELMORIN_DEPENDENCIES_INSTALLED=1
scripts/make-locales.sh build/locales

echo "== Layout: clang-format"
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== Linux: build and test (AddressSanitizer, UndefinedBehaviorSanitizer)"
build_preset dev
ctest --preset dev -j "$jobs"

echo "== Fuzzing"
scripts/fuzz.sh

echo "== Debian package"
scripts/test-package.sh

echo "== Debian 13 runs this test command; minimal Debian 12 and 13 install the package"
scripts/test-debian-roots.sh build/deb/velmorin_*_amd64.deb

echo "== Windows: cross-build and test under Wine"
scripts/test-windows.sh

echo "== Release files"
scripts/test-release.sh --same-as-tested
