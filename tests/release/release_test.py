#!/usr/bin/python3
"""The release files as scripts/release.sh writes them into dist/, each check reported by name
(tests/report.py): exactly the Debian packages for amd64 and arm64, the Windows archive and
SHA256SUMS; the sums; each package's architecture; the archive's entries; and that making the
archive again later gives the same bytes. With --same-as-tested, right after
scripts/test-package.sh (for both architectures) and scripts/test-windows.sh on the same commit,
also that the packages and the program are, byte for byte, the ones those built elsewhere
(build/deb, build/deb-arm64, build/windows) and checked. The arm64 package is cross-built in a
Debian root, which needs root and Linux 6.7 or later: without them, every check says it skipped.

    release_test.py [--same-as-tested] [TEST...]
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tests"))
import report  # noqa: E402

# What LICENSE must name beside the project's own licence: the run-time code linked into
# project.exe.
RUN_TIME_LICENCES = ("GCC RUNTIME LIBRARY EXCEPTION", "Zope Public License 2.1",
                     "Lucent Technologies", "Keith Marshall", "winpthreads", "Lockless Inc.")


def run(argv, **options):
    """argv's standard output; its failure, with what it said, fails the check."""
    options.setdefault("cwd", TOP)
    result = subprocess.run(argv, capture_output=True, text=True, **options)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} exited with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def in_common_sh(script, *args):
    """A few lines of bash with the scripts' own helpers (scripts/common.sh, scripts/roots.sh)."""
    return run(["bash", "-c", f". scripts/common.sh && . scripts/roots.sh && {script}", "-",
                *args])


def same_bytes(one, other):
    with open(os.path.join(TOP, one), "rb") as a, open(os.path.join(TOP, other), "rb") as b:
        return a.read() == b.read()


class ReleaseTest(unittest.TestCase):
    """scripts/release.sh runs once for all the checks; when it fails, each check fails saying
    so, as CTest fails the tests of a fixture that failed."""

    @classmethod
    def setUpClass(cls):
        cls.unpacked = tempfile.mkdtemp(prefix="velmorin-release-")
        cls.broken = None
        cls.unable = in_common_sh('unable_to_cross "$1"', "arm64").strip()
        if cls.unable:
            return
        result = subprocess.run(["scripts/release.sh"], cwd=TOP)
        if result.returncode != 0:
            cls.broken = f"scripts/release.sh exited with {result.returncode}"
            return
        cls.version = run(["dpkg-deb", "-f", *glob.glob(os.path.join(TOP, "dist/*_amd64.deb")),
                           "Version"]).strip()
        cls.debs = [f"velmorin_{cls.version}_{arch}.deb" for arch in ("amd64", "arm64")]
        cls.zip = f"velmorin-{cls.version}-windows-x86_64.zip"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.unpacked, ignore_errors=True)

    def setUp(self):
        if self.unable:
            self.skipTest(f"the release needs the arm64 package: {self.unable}")
        if self.broken:
            self.fail(self.broken)

    def archive(self):
        """The Windows archive, unpacked."""
        if not os.path.exists(os.path.join(self.unpacked, "project.exe")):
            with zipfile.ZipFile(os.path.join(TOP, "dist", self.zip)) as archive:
                archive.extractall(self.unpacked)
        return self.unpacked

    def test_dist_holds_the_packages_the_archive_and_the_sums(self):
        self.assertEqual(sorted(os.listdir(os.path.join(TOP, "dist"))),
                         sorted(["SHA256SUMS", self.zip, *self.debs]))

    def test_sums_are_of_each_file_and_hold(self):
        with open(os.path.join(TOP, "dist/SHA256SUMS")) as f:
            named = [line.split()[1] for line in f]
        self.assertEqual(named, [*self.debs, self.zip])
        print(run(["sha256sum", "--check", "--strict", "SHA256SUMS"],
                  cwd=os.path.join(TOP, "dist")))

    def test_each_package_is_of_its_architecture(self):
        for arch, deb in zip(("amd64", "arm64"), self.debs):
            with self.subTest(arch):
                self.assertEqual(run(["dpkg-deb", "-f", f"dist/{deb}", "Architecture"]).strip(),
                                 arch)

    def test_archive_holds_the_program_its_licence_and_read_me_undamaged(self):
        with zipfile.ZipFile(os.path.join(TOP, "dist", self.zip)) as archive:
            self.assertEqual(archive.namelist(), ["project.exe", "LICENSE", "LEGGIMI.txt"])
            self.assertIsNone(archive.testzip())

    def test_program_is_as_shipped(self):
        run(["cmake", "-DOBJDUMP=x86_64-w64-mingw32-objdump",
             f"-DPROGRAM={os.path.join(self.archive(), 'project.exe')}",
             "-P", "tests/win32/check_shipped.cmake"])

    def test_packages_and_program_are_the_ones_the_tests_checked(self):
        if not report.main.parameters.same_as_tested:
            self.skipTest("only with --same-as-tested, after the package and Windows tests")
        tested = [(os.path.join(self.archive(), "project.exe"), "build/windows/app/project.exe"),
                  (f"dist/{self.debs[0]}", f"build/deb/{self.debs[0]}"),
                  (f"dist/{self.debs[1]}", f"build/deb-arm64/{self.debs[1]}")]
        for released, checked in tested:
            with self.subTest(checked):
                self.assertTrue(os.path.exists(os.path.join(TOP, checked)), "not built")
                self.assertTrue(same_bytes(released, checked), f"{released} is another")

    def test_licence_is_the_projects_then_the_run_time_codes(self):
        with open(os.path.join(self.archive(), "LICENSE"), "rb") as f:
            shipped = f.read()
        with open(os.path.join(TOP, "LICENSE"), "rb") as f:
            own = f.read().replace(b"\n", b"\r\n")
        self.assertTrue(shipped.startswith(own), "LICENSE does not start with the project's")
        text = shipped.decode().replace("\r", "")
        for part in RUN_TIME_LICENCES:
            with self.subTest(part):
                self.assertIn(part, text)

    def test_read_me_has_a_bom_crlf_line_ends_and_says_how_to_start(self):
        with open(os.path.join(self.archive(), "LEGGIMI.txt"), "rb") as f:
            readme = f.read()
        self.assertTrue(readme.startswith(b"\xef\xbb\xbf"), "no BOM")
        lines = readme.split(b"\n")[:-1] if readme.endswith(b"\n") else readme.split(b"\n")
        self.assertEqual([line for line in lines if not line.endswith(b"\r")], [])
        text = readme.decode("utf-8-sig")
        for part in (f"Velmorin {self.version}", "project.exe", "Ulteriori informazioni",
                     "Esegui comunque", "LICENSE"):
            with self.subTest(part):
                self.assertIn(part, text)

    def test_archive_made_again_later_is_the_same(self):
        # Later by more than the two seconds a zip entry's time is written in.
        time.sleep(2)
        in_common_sh('date_from_commit && cmake --build build/dist-windows -j "$jobs" '
                     '--target velmorin_windows_zip >/dev/null')
        self.assertTrue(same_bytes(f"dist/{self.zip}",
                                   f"build/dist-windows/app/windows/{self.zip}"),
                        "the archive depends on the time it is made")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--same-as-tested", action="store_true",
                        help="also the same bytes as the package and Windows tests built")
    report.main(parser)
