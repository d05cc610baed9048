#!/usr/bin/python3
"""End-to-end tests of the installed program on Wayland, with no X server at all: a headless
Weston compositor, a session bus and the AT-SPI bus (desktop_session.WaylandSession).

    wayland_test.py PROGRAM QT_PLUGIN_DIR [TEST...]

QT_PLUGIN_DIR is Qt's plugin folder, from which a copy without Wayland's plugins is made for the
program as a system without qt6-wayland would have it.
"""

import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import WaylandSession, system_uptime  # noqa: E402
from e2e_case import SessionTest, lines_of, main  # noqa: E402


def without_wayland_plugins(program, qt_plugins, directory):
    """A copy of the program in `directory`, beside a qt.conf that gives it Qt's plugins less
    those that qt6-wayland installs. Qt reads qt.conf from the program's own folder, which is
    why the program is copied and not linked."""
    plugins = os.path.join(directory, "plugins")
    os.makedirs(os.path.join(plugins, "platforms"))
    for name in os.listdir(qt_plugins):
        if name.startswith("wayland-") or name == "platforms":
            continue
        os.symlink(os.path.join(qt_plugins, name), os.path.join(plugins, name))
    platforms = os.path.join(qt_plugins, "platforms")
    for name in os.listdir(platforms):
        if "wayland" not in name:
            os.symlink(os.path.join(platforms, name), os.path.join(plugins, "platforms", name))
    with open(os.path.join(directory, "qt.conf"), "w") as f:
        f.write(f"[Paths]\nPlugins={plugins}\n")
    copy = os.path.join(directory, os.path.basename(program))
    shutil.copy2(program, copy)
    return copy


class WaylandTest(SessionTest):

    session_class = WaylandSession

    def test_runs_natively_reads_out_ticks_and_closes_from_its_button(self):
        program = self.launch()
        start, running = program.wait_lines(self.START_TIMEOUT)
        self.assert_lines_current(start, running, system_uptime())
        # Qt's Wayland plugin draws the window: there is no X server here to fall back on.
        with open(f"/proc/{program.pid}/maps") as maps:
            self.assertIn("libqwayland", maps.read())

        self.assert_moves_on(program, start, running)

        program.press_button()
        self.assert_ends_cleanly(program)

    def test_without_the_plugin_names_it_and_its_package(self):
        with tempfile.TemporaryDirectory(prefix="velmorin-no-wayland-") as directory:
            copy = without_wayland_plugins(self.parameters.program, self.parameters.qt_plugins,
                                           directory)
            result = self.run_to_end([copy])
        lines = lines_of(result.stderr)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn('platform plugin "wayland"', lines[0])
        self.assertIn("qt6-wayland", lines[0])


if __name__ == "__main__":
    main("program", "qt_plugins")
