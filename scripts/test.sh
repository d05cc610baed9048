#!/usr/bin/env bash
# Runs every test of the project on this machine, installing what is missing first:
# the sanitized Linux build and its tests, the fuzzers for a bounded time, the arm64 cross-build
# with its tests under emulation, the Debian packages for amd64 and arm64, and the source package
# built in minimal Debian 12 and 13 roots, tested there by autopkgtest and built again by
# reprotest; this whole command again on a Debian 13 root file system; the Windows cross-build
# with its tests under Wine, and the release files. Exits non-zero on the first failure.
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

echo "== Linux on arm64: cross-built in a Debian 12 root, unit and Qt tests under emulation"
scripts/test-cross.sh arm64

echo "== Debian package"
scripts/test-package.sh
echo "== Debian package for arm64"
scripts/test-package.sh arm64

echo "== Debian source package: minimal roots, autopkgtest, reprotest"
# The arm64 package is there when this machine could build it (above).
/usr/bin/python3 -B tests/debian/package_test.py build/deb \
  $(compgen -G 'build/deb-arm64/velmorin_*_arm64.deb' >/dev/null && echo build/deb-arm64)

echo "== Debian 13 runs this test command"
scripts/test-debian-roots.sh

echo "== Windows: cross-build and test under Wine"
scripts/test-windows.sh

echo "== Release files"
scripts/test-release.sh --same-as-tested
