#!/usr/bin/python3
"""End-to-end tests of the installed program on Wayland, with no X server at all: a headless
Weston compositor, a session bus and the AT-SPI bus (desktop_session.WaylandSession).

    wayland_test.py PROGRAM QT_PLUGIN_DIR [TEST...]

QT_PLUGIN_DIR is Qt's plugin folder, from which a copy without Wayland's plugins is made for the
program as a system without qt6-wayland would have it.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (START_LINE, WaylandSession, next_lines, numbers,  # noqa: E402
                             running_seconds, start_instant_candidates, system_uptime)

PROGRAM = None  # set from the command line
QT_PLUGINS = None

# Generous: the program under test is a sanitizer build, and ctest runs tests side by side.
START_TIMEOUT = 60
EXIT_TIMEOUT = 30


def without_wayland_plugins(directory):
    """A copy of the program in `directory`, beside a qt.conf that gives it Qt's plugins less
    those that qt6-wayland installs. Qt reads qt.conf from the program's own folder, which is
    why the program is copied and not linked."""
    plugins = os.path.join(directory, "plugins")
    os.makedirs(os.path.join(plugins, "platforms"))
    for name in os.listdir(QT_PLUGINS):
        if name.startswith("wayland-") or name == "platforms":
            continue
        os.symlink(os.path.join(QT_PLUGINS, name), os.path.join(plugins, name))
    platforms = os.path.join(QT_PLUGINS, "platforms")
    for name in os.listdir(platforms):
        if "wayland" not in name:
            os.symlink(os.path.join(platforms, name), os.path.join(plugins, "platforms", name))
    with open(os.path.join(directory, "qt.conf"), "w") as f:
        f.write(f"[Paths]\nPlugins={plugins}\n")
    program = os.path.join(directory, os.path.basename(PROGRAM))
    shutil.copy2(PROGRAM, program)
    return program


class WaylandTest(unittest.TestCase):

    def setUp(self):
        self.session = WaylandSession().__enter__()
        self.addCleanup(self.session.close)

    def test_runs_natively_reads_out_ticks_and_closes_from_its_button(self):
        program = self.session.launch([PROGRAM])
        self.addCleanup(lambda: program.running() and sys.stderr.write(
            f"--- standard error of {PROGRAM}\n{program.stderr()}\n{self.session.logs()}\n"))
        start, running = program.wait_lines(START_TIMEOUT)
        uptime = system_uptime()
        seconds = running_seconds(running)
        # The line is at most a tick old, and both read the same boot-time clock.
        self.assertGreaterEqual(uptime - seconds, -1, (running, uptime))
        self.assertLessEqual(uptime - seconds, 2.5, (running, uptime))
        match = START_LINE.match(start)
        self.assertIn((numbers(match["date"]), numbers(match["time"])),
                      start_instant_candidates(uptime), start)
        # Qt's Wayland plugin draws the window: there is no X server here to fall back on.
        with open(f"/proc/{program.pid}/maps") as maps:
            self.assertIn("libqwayland", maps.read())

        # A tick within two seconds; the start instant line stays as it was.
        later, waited = next_lines(program, running, 2)
        self.assertLess(waited, 2)
        self.assertEqual(later[0], start)
        self.assertIn(running_seconds(later[1]) - seconds, (1, 2), (running, later[1]))

        program.press_button()
        self.assertEqual(program.wait(EXIT_TIMEOUT), 0, program.stderr())

    def test_without_the_plugin_names_it_and_its_package(self):
        with tempfile.TemporaryDirectory(prefix="velmorin-no-wayland-") as directory:
            result = subprocess.run([without_wayland_plugins(directory)], env=self.session.env,
                                    capture_output=True, text=True, timeout=EXIT_TIMEOUT)
        lines = [line for line in result.stderr.splitlines() if line.strip()]
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn('platform plugin "wayland"', lines[0])
        self.assertIn("qt6-wayland", lines[0])
        self.assertEqual(result.stdout, "")


def run_each_in_own_process():
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    names = [test.id().removeprefix("__main__.") for group in suite for test in group]
    failed = [name for name in names
              if subprocess.run([sys.executable, __file__, PROGRAM, QT_PLUGINS, name]).returncode]
    print(f"{len(names) - len(failed)} of {len(names)} passed" +
          "".join(f"\nfailed: {name}" for name in failed))
    return 1 if failed else 0


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    QT_PLUGINS = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) == 1:
        sys.exit(run_each_in_own_process())
    unittest.main()
