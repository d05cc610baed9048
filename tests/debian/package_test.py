#!/usr/bin/python3
"""Checks of the Debian source package (debian/) and of what it builds, made the way Debian checks
packages:
- the release that debian/changelog's latest entry names is the project's, and the packages the
  program names in its messages are the ones that hold what they name;
- the source package builds in minimal Debian 12 and 13 roots that hold build-essential and its
  Build-Depends alone, offline; in Debian 12 it gives, byte for byte, the packages built here;
- autopkgtest runs debian/tests on the installed package in Debian 12 and 13 roots, for amd64,
  and for arm64 under emulation;
- reprotest builds the source package again with every variation it has, and the packages are
  those built here.
The roots come from the roots' cache (scripts/roots.sh); the builds, the autopkgtest runs and
reprotest run side by side, each with its log in build/debian-checks. What needs root, or a
machine whose / is a mount point (not a chroot), or Linux 6.7 for arm64, is skipped elsewhere.

    package_test.py [--build DIR] [--arm64 DIR] [TEST...]

--build is where scripts/build-deb.sh put this machine's packages and the source package,
build/deb by default; --arm64 where it put the arm64 packages (scripts/build-deb.sh --arch arm64),
whose checks are skipped without it. Each test is one check (tests/report.py).
"""

import argparse
import concurrent.futures
import hashlib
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

LOGS = os.path.join(TOP, "build", "debian-checks")
ROOTS = os.path.join(TOP, "build", "debian-roots")
SUITES = {"bookworm": "Debian 12", "trixie": "Debian 13"}
MACHINE = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                         check=True).stdout.strip()
# What the builds and tests in roots see of this machine's environment.
PLAIN = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root", "LANG": "C.UTF-8"}


def paragraphs(path):
    """The stanzas of a Debian control file, as dictionaries of fields, continuation lines
    joined with spaces and comments left out."""
    stanzas, fields, name = [], {}, None
    with open(path) as f:
        for line in f.read().splitlines() + [""]:
            if line.startswith("#"):
                continue
            if not line.strip():
                if fields:
                    stanzas.append(fields)
                fields, name = {}, None
            elif line[0] in " \t":
                fields[name] = f"{fields[name]} {line.strip()}".strip()
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
    return stanzas


def relations(field):
    """A relationship field as its list, without a trailing comma's empty entry."""
    return [part.strip() for part in field.split(",") if part.strip()]


def run(argv, **options):
    return subprocess.run(argv, cwd=TOP, capture_output=True, text=True, **options)


def roots_sh(function, *args, log=None):
    """A function of scripts/roots.sh, run as the scripts run it; its standard output."""
    result = subprocess.run(
        ["bash", "-c", '. scripts/common.sh && . scripts/roots.sh && "$@"', "roots",
         function, *args], cwd=TOP, stdout=subprocess.PIPE, stderr=log or subprocess.PIPE,
        text=True)
    if result.returncode != 0:
        raise AssertionError(f"{function} {' '.join(args)} failed: {result.stderr or ''}")
    return result.stdout.strip()


def version():
    return run(["dpkg-parsechangelog", "-S", "Version"], check=True).stdout.strip()


def why_no_roots():
    """Why the roots cannot be used here, if they cannot."""
    if os.geteuid() != 0:
        return "roots need root (chroot, mounts)"
    with open("/proc/self/mountinfo") as f:
        if not any(line.split()[4] == "/" for line in f):
            return "/ is no mount point here, as in a chroot: no private mounts"
    return None


def why_not_arch(arch):
    """Why programs of the Debian architecture arch cannot run here, if they cannot."""
    if arch == MACHINE:
        return None
    return roots_sh("unable_to_cross", arch) or None


class Jobs:
    """The long checks, started together at once and each waited for by its test."""

    def __init__(self):
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=8)
        self.futures = {}

    def start(self, name, function, *args):
        if name in WANTED:
            self.futures[name] = self.pool.submit(function, name, *args)

    def result(self, test):
        """What the test's job found: its failure fails the test, with the end of its log."""
        name = job_of(test)
        if name in SKIPS:
            test.skipTest(SKIPS[name])
        if name not in self.futures:
            test.fail(f"{name} was not started")
        failure = self.futures[name].result()
        if failure:
            log = os.path.join(LOGS, f"{name}.log")
            with open(log, errors="replace") as f:
                tail = "".join(f.readlines()[-30:])
            test.fail(f"{failure}\n--- the end of {log}:\n{tail}")


JOBS = Jobs()
SKIPS = {}
# The jobs of the tests asked for.
WANTED = set()
BUILD = ARM64_BUILD = None


def job(name):
    """Marks a test as the one that waits for the job name."""
    def mark(method):
        method.job = name
        return method
    return mark


def job_of(test):
    return getattr(getattr(test, test._testMethodName), "job", None)


def deb_of(build, arch, package="velmorin"):
    return os.path.join(build, f"{package}_{version()}_{arch}.deb")


def dsc():
    return os.path.join(BUILD, f"velmorin_{version()}.dsc")


def logged(name, argv, env=None):
    """Runs argv, its output in name's log; its exit code."""
    os.makedirs(LOGS, exist_ok=True)
    with open(os.path.join(LOGS, f"{name}.log"), "a") as log:
        log.write(f"$ {' '.join(argv)}\n")
        log.flush()
        return subprocess.run(argv, cwd=TOP, stdin=subprocess.DEVNULL, stdout=log,
                              stderr=subprocess.STDOUT, env=env).returncode


def log_path(name):
    return os.path.join(LOGS, f"{name}.log")


def build_in_minimal_root(name, suite):
    """The source package built, offline, in a root of suite that holds build-essential and the
    Build-Depends alone, with the README's commands; None, or what went wrong."""
    source = paragraphs(os.path.join(TOP, "debian", "control"))[0]
    with open(log_path(name), "w") as log:
        # Installed as the README tells users to, by apt-get build-dep on the sources' debian/.
        tarball = roots_sh(
            "root_tarball", f"{suite}-build", suite, MACHINE,
            '--customize-hook=mkdir -p "$1/tmp/velmorin/debian"',
            "--customize-hook=copy-in debian/control /tmp/velmorin/debian",
            '--customize-hook=chroot "$1" sh -c "cd /tmp/velmorin && apt-get build-dep -y -qq ./"',
            '--customize-hook=rm -r "$1/tmp/velmorin"',
            "--customize-hook=: made for the Build-Depends "
            + hashlib.sha256(source["Build-Depends"].encode()).hexdigest(), log=log)
    root = os.path.join(ROOTS, f"{suite}-build")
    roots_sh("unpack_root", tarball, root)
    try:
        work = os.path.join(root, "build")
        os.makedirs(work)
        for path in (dsc(), dsc().removesuffix(".dsc") + ".tar.xz"):
            shutil.copy(path, work)
        script = (f"cd /build && dpkg-source -x velmorin_{version()}.dsc && "
                  f"cd velmorin-{version()} && dpkg-buildpackage -b -us -uc")
        status = logged(name, ["bash", "-c", '. scripts/common.sh && . scripts/roots.sh && '
                               'in_root --offline "$@"', "roots", root, "sh", "-c", script])
        if status != 0:
            return f"dpkg-buildpackage failed in a minimal {SUITES[suite]} (exit {status})"
        built = os.path.join(work, os.path.basename(deb_of(BUILD, MACHINE)))
        if not os.path.exists(built):
            return f"no {os.path.basename(built)} built"
        if suite == "bookworm":
            for package in ("velmorin", "velmorin-dbgsym"):
                ours = deb_of(BUILD, MACHINE, package)
                theirs = os.path.join(work, os.path.basename(ours))
                if run(["cmp", ours, theirs]).returncode != 0:
                    return f"{os.path.basename(ours)} built there is not the one built here"
        return None
    finally:
        roots_sh("remove_root", root)


def tests_dependencies():
    """What debian/tests/control's tests depend on, less the package itself."""
    names = set()
    for stanza in paragraphs(os.path.join(TOP, "debian", "tests", "control")):
        names.update(relations(stanza.get("Depends", "")))
    return sorted(names - {"@", "velmorin"})


def autopkgtest(name, suite, arch, deb):
    """debian/tests run by autopkgtest on deb, offline, in a root of suite for arch that holds
    the tests' dependencies and has the package's fetched; None, or what went wrong."""
    depends = run(["dpkg-deb", "-f", deb, "Depends"], check=True).stdout.strip()
    with open(log_path(name), "w") as log:
        # apt-utils and dpkg-dev are what autopkgtest itself needs in a testbed given packages
        # and a source package.
        tarball = roots_sh(
            "root_tarball", f"{suite}-{arch}-testbed", suite, arch, "--skip=cleanup/apt",
            "--include=" + ",".join(["apt-utils", "dpkg-dev", *tests_dependencies()]),
            '--customize-hook=chroot "$1" apt-get satisfy --download-only -y -qq '
            f"--no-install-recommends '{depends}'", log=log)
    with tempfile.TemporaryDirectory(prefix="autopkgtest-", dir=LOGS) as work:
        # autopkgtest-virt-unshare maps the ids of the testbed through newuidmap, from the
        # subordinate ids /etc/subuid gives root: these, in a mount namespace of the run's own,
        # leave this machine's alone. They are those a root's files have (scripts/emulate.sh).
        ids = os.path.join(work, "subid")
        with open(ids, "w") as f:
            f.write("root:1:65535\n")
        out = os.path.join(work, "out")
        inner = ["autopkgtest", "--output-dir", out, os.path.abspath(deb), os.path.abspath(dsc()),
                 "--", "unshare", "--arch", arch, "--release", suite, "--tarball", tarball]
        argv = ["unshare", "--net", "--mount", "--propagation", "private", "--", "sh", "-c",
                'mount --bind "$0" /etc/subuid && mount --bind "$0" /etc/subgid && exec "$@"',
                ids, *inner]
        if arch != MACHINE:
            argv = [os.path.join(TOP, "scripts", "emulate.sh"), arch, "--", *argv]
        status = logged(name, argv, env=PLAIN)
        try:
            with open(os.path.join(out, "summary")) as f:
                summary = f.read()
        except FileNotFoundError:
            summary = ""
        with open(log_path(name), "a") as log:
            log.write(f"--- summary\n{summary}")
        results = dict(line.split()[:2] for line in summary.splitlines() if line.strip())
        expected = {stanza["Features"].split("=", 1)[1]: "PASS"
                    for stanza in paragraphs(os.path.join(TOP, "debian", "tests", "control"))}
        if status != 0 or results != expected:
            return f"autopkgtest exited {status}; results {results}, not {expected}"
    return None


SUDO_WITHOUT_HOST = """#!/bin/sh
# reprotest 0.7.23 names a host to sudo, which sudo 1.9.13 refuses but for listing.
[ "$1" = -h ] && [ "$2" = localhost ] && shift 2
exec "$REPROTEST_REAL_SUDO" "$@"
"""


def reprotest(name):
    """The source package built again by reprotest with every variation, compared with the
    packages built here, its control build; None, or what went wrong."""
    with tempfile.TemporaryDirectory(prefix="reprotest-", dir=LOGS) as work:
        # reprotest takes the control build's directory as its own and removes it.
        control = os.path.join(work, "control", "source-root")
        os.makedirs(control)
        for package in ("velmorin", "velmorin-dbgsym"):
            shutil.copy(deb_of(BUILD, MACHINE, package), control)
        # The locale the locales variation builds in, which this machine need not have.
        locales = os.path.join(work, "locales")
        subprocess.run(["localedef", "--no-archive", "-i", "et_EE", "-f", "UTF-8",
                        os.path.join(locales, "et_EE.UTF-8")], capture_output=True)
        sudo = os.path.join(work, "sudo")
        with open(sudo, "w") as f:
            f.write(SUDO_WITHOUT_HOST)
        os.chmod(sudo, 0o755)
        real_sudo = os.path.join(work, "sudo.real")
        open(real_sudo, "w").close()
        fuse = os.path.join(work, "fuse")
        options = ["--vary=+all",
                   # The build runs as another user, nobody, through sudo: domain_host then
                   # needs sudo too.
                   "--vary=user_group.available+=nobody:nogroup", "--vary=domain_host.use_sudo=1",
                   # A fixed time a year ahead: reprotest otherwise may choose to fake none.
                   "--vary=time.faketimes+=+400days+7hours"]
        inner = ["reprotest", "--verbosity", "1", "--no-diffoscope",
                 "--control-build", os.path.dirname(control), *options,
                 os.path.abspath(dsc()), "--", "null"]
        # In a mount namespace of its own: sudo without the host reprotest names, and the FUSE
        # device open to the build's user for disorderfs, leaving this machine's alone.
        script = ('mount --bind /usr/bin/sudo "$REPROTEST_REAL_SUDO" && '
                  'mount --bind "$0" /usr/bin/sudo && '
                  'mknod -m 666 "$1" c 10 229 && mount --bind "$1" /dev/fuse && '
                  'shift && exec "$@"')
        argv = ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c", script,
                sudo, fuse, *inner]
        env = {**PLAIN, "LOCPATH": locales, "REPROTEST_REAL_SUDO": real_sudo}
        status = logged(name, argv, env=env)
        if status != 0:
            return f"reprotest found differences or failed (exit {status})"
    return None


class ReleaseTest(unittest.TestCase):

    def test_the_changelog_names_the_projects_version_and_release_date(self):
        with open(os.path.join(TOP, "CMakeLists.txt")) as f:
            project = re.search(r"project\(Velmorin VERSION ([0-9.]+)", f.read())[1]
        self.assertEqual(version(), project)
        date = run(["dpkg-parsechangelog", "-S", "Date"], check=True).stdout.strip()
        day = run(["date", "-u", "-d", date, "+%Y-%m-%d"], check=True).stdout.strip()
        desktop = os.path.join(TOP, "app", "desktop")
        with open(os.path.join(desktop, "org.velmorin.velmorin.metainfo.xml.in")) as f:
            self.assertIn(f'<release version="@PROJECT_VERSION@" date="{day}"/>', f.read())
        with open(os.path.join(desktop, "velmorin.1.in")) as f:
            self.assertTrue(f.readline().startswith(f".TH VELMORIN 1 {day} "))

    def test_the_packages_the_program_names_hold_its_platform_plugins(self):
        with open(os.path.join(TOP, "app", "linux_start_up.cc")) as f:
            named = set(re.findall(r"\(package ([a-z0-9.+-]+)\)", f.read()))
        plugins = run(["dpkg", "-S", "*/qt6/plugins/platforms/libqxcb.so",
                       "*/qt6/plugins/platforms/libqwayland-generic.so"], check=True).stdout
        owners = [line.split(":")[0] for line in plugins.splitlines()]
        self.assertEqual(named, set(owners))
        binary = paragraphs(os.path.join(TOP, "debian", "control"))[1]
        self.assertEqual(relations(binary["Recommends"]), [owners[1]])

    def test_the_faces_the_window_is_drawn_in_come_from_the_packages_it_depends_on(self):
        faces = run(["dpkg", "-S", "*/DejaVuSans.ttf", "*/LiberationSans-Bold.ttf"],
                    check=True).stdout
        owners = {line.split(":")[0] for line in faces.splitlines()}
        binary = paragraphs(os.path.join(TOP, "debian", "control"))[1]
        self.assertLessEqual(owners, set(relations(binary["Depends"])))


class MinimalRootTest(unittest.TestCase):

    @job("build-bookworm")
    def test_builds_offline_in_a_minimal_debian_12_as_it_did_here(self):
        JOBS.result(self)

    @job("build-trixie")
    def test_builds_offline_in_a_minimal_debian_13(self):
        JOBS.result(self)


class AutopkgtestTest(unittest.TestCase):

    @job("autopkgtest-bookworm-amd64")
    def test_debian_12_amd64(self):
        JOBS.result(self)

    @job("autopkgtest-trixie-amd64")
    def test_debian_13_amd64(self):
        JOBS.result(self)

    @job("autopkgtest-bookworm-arm64")
    def test_debian_12_arm64(self):
        JOBS.result(self)

    @job("autopkgtest-trixie-arm64")
    def test_debian_13_arm64(self):
        JOBS.result(self)


class ReprotestTest(unittest.TestCase):

    @job("reprotest")
    def test_built_again_with_every_variation_gives_the_same_packages(self):
        JOBS.result(self)


def setUpModule():
    """Every long check of the tests chosen that can run here, started at once; why each other
    one cannot."""
    global BUILD, ARM64_BUILD, WANTED
    parameters = report.main.parameters
    BUILD = os.path.abspath(parameters.build)
    ARM64_BUILD = parameters.arm64 and os.path.abspath(parameters.arm64)
    shutil.rmtree(LOGS, ignore_errors=True)
    os.makedirs(LOGS)
    module = sys.modules[__name__]
    loader = unittest.defaultTestLoader
    chosen = (loader.loadTestsFromNames(parameters.tests, module) if parameters.tests
              else loader.loadTestsFromModule(module))
    WANTED = {job_of(test) for test in tests_of(chosen)} - {None}
    no_roots = why_no_roots()
    builds = {"amd64": BUILD, "arm64": ARM64_BUILD}
    for suite in SUITES:
        if no_roots:
            SKIPS[f"build-{suite}"] = no_roots
        else:
            JOBS.start(f"build-{suite}", build_in_minimal_root, suite)
        for arch, build in builds.items():
            name = f"autopkgtest-{suite}-{arch}"
            unable = no_roots or why_not_arch(arch)
            if not unable and not build:
                unable = f"no {arch} package was built"
            if unable:
                SKIPS[name] = unable
            else:
                JOBS.start(name, autopkgtest, suite, arch, deb_of(build, arch))
    if no_roots:
        SKIPS["reprotest"] = no_roots.replace("roots need", "reprotest needs")
    else:
        JOBS.start("reprotest", reprotest)


def tearDownModule():
    JOBS.pool.shutdown(wait=True)


def tests_of(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from tests_of(test)
        else:
            yield test


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/deb",
                        help="this machine's packages and the source package")
    parser.add_argument("--arm64", help="the arm64 packages")
    report.main(parser)
