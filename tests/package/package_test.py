#!/usr/bin/python3
"""The Debian package for one Debian architecture, this machine's unless given, as
scripts/build-deb.sh builds it: twice, in two build directories, then each check of what it
holds and how it is made, reported by name (tests/report.py). A package for another architecture
is cross-built in a Debian root, which needs root and Linux 6.7 or later: without them, every
check says it skipped and why. Installing and starting the package is done on minimal Debian
systems by autopkgtest (tests/debian/package_test.py), never on this machine.

    package_test.py [--arch ARCH] [TEST...]
"""

import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tests"))
import report  # noqa: E402

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# What the package's Depends must name; Debian 13 renamed the libraries whose interface holds a
# time_t, adding "t64" (libqt6core6t64).
NEEDED = ("fonts-dejavu-core", "fonts-liberation", "libc6", "libstdc++6", "libqt6core6",
          "libqt6gui6", "libqt6widgets6")
CONTENTS = sorted(
    ["./usr/bin/velmorin",
     "./usr/share/applications/velmorin.desktop",
     "./usr/share/doc/velmorin/changelog.gz",
     "./usr/share/doc/velmorin/copyright",
     "./usr/share/icons/hicolor/scalable/apps/velmorin.svg",
     "./usr/share/man/man1/velmorin.1.gz",
     "./usr/share/metainfo/org.velmorin.velmorin.metainfo.xml"] +
    [f"./usr/share/icons/hicolor/{n}x{n}/apps/velmorin.png" for n in ICON_SIZES])
METAINFO = "usr/share/metainfo/org.velmorin.velmorin.metainfo.xml"


def run(argv, **options):
    """argv's standard output; its failure, with what it said, fails the check."""
    result = subprocess.run(argv, cwd=TOP, capture_output=True, text=True, **options)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} exited with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def field(deb, name):
    return run(["dpkg-deb", "-f", deb, name]).strip()


def machine_architecture():
    return run(["dpkg", "--print-architecture"]).strip()


def unable_to_cross(arch):
    """Why this machine cannot build for `arch`, or ""."""
    return subprocess.run(["bash", "-c", '. scripts/common.sh && . scripts/roots.sh && '
                           'unable_to_cross "$1"', "-", arch], cwd=TOP, check=True,
                          capture_output=True, text=True).stdout.strip()


class PackageTest(unittest.TestCase):
    """The package is built once for all the checks; when it cannot be, each check fails
    saying so, as CTest fails the tests of a fixture that failed."""

    @classmethod
    def setUpClass(cls):
        cls.arch = report.main.parameters.arch or machine_architecture()
        cls.unable = cls.broken = None
        cls.unpacked = tempfile.mkdtemp(prefix="velmorin-package-")
        if cls.arch != machine_architecture():
            cls.unable = unable_to_cross(cls.arch)
            if cls.unable:
                return
        suffix = "" if cls.arch == machine_architecture() else f"-{cls.arch}"
        cls.dir = f"build/deb{suffix}"
        try:
            cls.deb = cls.build(cls.dir)
            cls.again = cls.build(f"{cls.dir}-again")
            subprocess.run(["dpkg-deb", "-x", cls.deb, cls.unpacked], cwd=TOP, check=True)
        except (AssertionError, subprocess.CalledProcessError) as e:
            cls.broken = f"the package was not built: {str(e).splitlines()[0]}"

    @classmethod
    def build(cls, directory):
        # Its build's output goes to this run's own, for a failure's sake.
        result = subprocess.run(["scripts/build-deb.sh", "--arch", cls.arch, directory],
                                cwd=TOP, stdout=subprocess.PIPE, text=True)
        if result.returncode != 0:
            raise AssertionError(f"scripts/build-deb.sh exited with {result.returncode}")
        return result.stdout.strip()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.unpacked, ignore_errors=True)
        if getattr(cls, "again", None):
            shutil.rmtree(os.path.join(TOP, os.path.dirname(cls.again)), ignore_errors=True)

    def setUp(self):
        if self.unable:
            self.skipTest(f"the {self.arch} package: {self.unable}")
        if self.broken:
            self.fail(self.broken)

    def installed(self, path):
        return os.path.join(self.unpacked, path)

    def test_two_builds_of_one_commit_give_the_same_bytes(self):
        with open(os.path.join(TOP, self.deb), "rb") as one, \
                open(os.path.join(TOP, self.again), "rb") as other:
            self.assertTrue(one.read() == other.read(), f"{self.deb} and {self.again} differ")

    def test_file_name_package_and_architecture(self):
        print(run(["dpkg-deb", "--info", self.deb]))
        version = field(self.deb, "Version")
        self.assertEqual(self.deb, f"{self.dir}/velmorin_{version}_{self.arch}.deb")
        self.assertEqual(field(self.deb, "Package"), "velmorin")
        self.assertEqual(field(self.deb, "Architecture"), self.arch)

    def test_depends_names_the_libraries_and_the_faces(self):
        depends = {re.split(r"[\s(]", d.strip())[0]
                   for d in field(self.deb, "Depends").split(",")}
        for needed in NEEDED:
            with self.subTest(needed):
                self.assertTrue({needed, needed + "t64"} & depends, depends)

    def test_recommends_the_wayland_plugin(self):
        self.assertEqual(field(self.deb, "Recommends"), "qt6-wayland")

    def test_contents_are_exactly_the_program_and_its_files(self):
        listing = run(["dpkg-deb", "--contents", self.deb]).splitlines()
        files = sorted(line.split()[5] for line in listing if not line.startswith("d"))
        self.assertEqual(files, CONTENTS)

    def test_icons_are_the_drawing_and_its_renderings_with_transparency(self):
        with open(os.path.join(TOP, "app/icon/velmorin.svg"), "rb") as drawn, \
                open(self.installed("usr/share/icons/hicolor/scalable/apps/velmorin.svg"),
                     "rb") as packaged:
            self.assertTrue(drawn.read() == packaged.read(), "the packaged SVG is another")
        for size in ICON_SIZES:
            with self.subTest(size=size):
                png = self.installed(f"usr/share/icons/hicolor/{size}x{size}/apps/velmorin.png")
                self.assertEqual(run(["file", "-b", png]).strip(),
                                 f"PNG image data, {size} x {size}, 8-bit/color RGBA, "
                                 "non-interlaced")

    def test_desktop_entry_is_valid(self):
        # It exits 0 on mere hints; a clean entry says nothing at all.
        self.assertEqual(
            run(["desktop-file-validate",
                 self.installed("usr/share/applications/velmorin.desktop")]), "")

    def test_menu_entry_starts_the_program_the_package_installs(self):
        with open(self.installed("usr/share/applications/velmorin.desktop")) as f:
            command = [line.split("=", 1)[1].split()[0] for line in f
                       if line.startswith("Exec=")]
        self.assertEqual(len(command), 1, command)
        # A bare name is found on PATH, where the package puts it in /usr/bin.
        path = command[0] if command[0].startswith("/") else f"/usr/bin/{command[0]}"
        self.assertTrue(os.access(self.installed(path.lstrip("/")), os.X_OK),
                        f"the menu entry's {command[0]} is not in the package")

    def test_metainfo_is_valid_as_lintian_validates_the_tree(self):
        print(run(["scripts/validate-metainfo.sh", self.unpacked]))

    def test_manual_page_and_metainfo_carry_the_version(self):
        version = field(self.deb, "Version")
        with open(self.installed(METAINFO)) as f:
            self.assertIn(f'<release version="{version}"', f.read())
        with gzip.open(self.installed("usr/share/man/man1/velmorin.1.gz"), "rt") as f:
            self.assertIn(f'"Velmorin {version}"', f.readline())

    def test_changelog_latest_entry_is_the_version(self):
        with gzip.open(self.installed("usr/share/doc/velmorin/changelog.gz"), "rb") as f:
            latest = run(["dpkg-parsechangelog", "-l", "-", "-S", "Version"],
                         input=f.read().decode())
        self.assertEqual(latest.strip(), field(self.deb, "Version"))

    def test_program_is_stripped_and_hardened(self):
        program = self.installed("usr/bin/velmorin")
        sections = run(["readelf", "-S", "-W", program])
        symbols = run(["readelf", "--dyn-syms", "-W", program])
        cases = [
            ("stripped", ", stripped" in run(["file", program])),
            ("no .comment section", not re.search(r" \.comment ", sections)),
            ("linked with -z now", "BIND_NOW" in run(["readelf", "-d", program])),
            ("linked with -z relro", "GNU_RELRO" in run(["readelf", "-l", "-W", program])),
            ("a PIE", "DYN (Position-Independent" in run(["readelf", "-l", "-W", program])),
            ("stack protector", "__stack_chk_fail" in symbols),
            ("fortified functions", re.search(r"__[a-z]+_chk@", symbols) is not None),
        ]
        for what, holds in cases:
            with self.subTest(what):
                self.assertTrue(holds)

    def test_lintian_names_no_tag_on_the_source_and_binary_packages(self):
        # The .changes holds the packages built, the program's and its debug symbols', and, with
        # this machine's, the source package.
        changes = self.deb.removesuffix(".deb") + ".changes"
        # AppStream 1.0 fails a component without a home page, and lintian reports that failure
        # as its own tag; Velmorin has none to give. The tag is set aside only where the
        # validation, the same as lintian's, names that cause; every other cause fails it.
        validation = subprocess.run(["scripts/validate-metainfo.sh", self.unpacked], cwd=TOP,
                                    capture_output=True, text=True).stdout
        set_aside = []
        if re.search(r" url-homepage-missing$", validation, re.M):
            set_aside.append("appstream-metadata-validation-failed")
            print("appstream-metadata-validation-failed set aside: its cause here is "
                  "url-homepage-missing")
        # The package follows the policy of Debian 12, where it is made; a later release's
        # lintian knows a later policy.
        with open("/etc/os-release") as f:
            release = re.search(r'^VERSION_ID="?([0-9]+)', f.read(), re.M)
        if not release or release[1] != "12":
            set_aside.append("out-of-date-standards-version")
            print("out-of-date-standards-version set aside: the package is made on Debian 12, "
                  "to its policy")
        suppress = ["--suppress-tags", ",".join(set_aside)] if set_aside else []
        verdict = run(["lintian", "-I", "-E", "--pedantic", "--fail-on",
                       "error,warning,info,pedantic", *suppress, changes])
        self.assertEqual(verdict, "")

    def test_appstream_compose_exports_the_component_with_its_icons(self):
        catalogue = self.installed("catalogue")
        report_text = run(["appstreamcli", "compose", "--no-color", "--no-net",
                           "--print-report=full", "--origin=velmorin",
                           f"--result-root={catalogue}", self.unpacked])
        plain = re.sub(r"\x1b\[[0-9;]*m", "", report_text).splitlines()
        # The hints allowed are the validation's two (scripts/validate-metainfo.sh): AppStream
        # 0.16 does not know <developer>, AppStream 1.0 asks for a home page.
        hints = [line.strip() for line in plain if re.match(r"^ *[EWI]: ", line)]
        others = [h for h in hints if h not in ("I: asv-unknown-tag",
                                                "W: asv-url-homepage-missing")]
        unknown = [plain[i + 1].strip() for i, line in enumerate(plain[:-1])
                   if line.strip() == "I: asv-unknown-tag" and
                   plain[i + 1].strip().startswith("`")]
        self.assertEqual(others + [u for u in unknown if not u.endswith(" - developer")], [],
                         report_text)
        with gzip.open(os.path.join(catalogue, "usr/share/swcatalog/xml/velmorin.xml.gz"),
                       "rt") as f:
            xml = f.read()
        self.assertIn("<id>org.velmorin.velmorin</id>", xml)
        icons = os.path.join(catalogue, "usr/share/swcatalog/icons/velmorin")
        for size in (48, 64, 128):
            with self.subTest(size=size):
                self.assertIn(f'<icon type="cached" width="{size}" height="{size}">', xml)
                self.assertTrue(os.path.isfile(
                    os.path.join(icons, f"{size}x{size}", "org.velmorin.velmorin.png")))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--arch", help="a Debian architecture, this machine's by default")
    report.main(parser)
