#!/usr/bin/python3
"""End-to-end tests of the program as its Debian package installs it, with nothing but the
package, its dependencies and what these tests need: the window on a private X desktop
(desktop_session.DesktopSession), read through AT-SPI as in window_test.py, and the start without
a display. debian/tests/control runs them on the installed package (autopkgtest).

    installed_test.py PROGRAM [TEST...]
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (CAPTION, INNER_SIZE, mapped_fonts, next_lines,  # noqa: E402
                             system_uptime)
from e2e_case import SessionTest, main  # noqa: E402

LINE_HEIGHT = 17
# Where the font packages the program depends on put their faces.
FONTS = "/usr/share/fonts/"

# A minimal system has no time zone and no locale but C.UTF-8: both ends read UTC.
os.environ["TZ"] = "UTC"
time.tzset()
PLAIN_ENV = {"TZ": "UTC", "LANG": "C.UTF-8", "LC_ALL": None, "LANGUAGE": None}


class InstalledWindowTest(SessionTest):

    def test_reads_out_both_lines_at_its_size_in_the_packaged_faces_and_ends_on_enter(self):
        program = self.launch(env=PLAIN_ENV)
        window = program.wait_window(self.START_TIMEOUT)
        self.assertEqual(window.title(), CAPTION)
        self.assertEqual(window.client_rect()[2:], INNER_SIZE)

        start, running = program.wait_lines(self.START_TIMEOUT)
        self.assert_lines_current(start, running, system_uptime())
        later, _ = next_lines(program, running, 3)
        self.assertEqual(later[0], start)

        # Each line one line of bold 16-pixel Liberation Sans high, in the faces of the packages
        # it depends on.
        Atspi = self.session.atspi.Atspi
        heights = [node.get_extents(Atspi.CoordType.SCREEN).height
                   for role, _, node in program.accessible_nodes() if role == Atspi.Role.LABEL]
        self.assertEqual(heights, [LINE_HEIGHT, LINE_HEIGHT])
        fonts = mapped_fonts(program.pid)
        self.assertTrue(all(os.path.realpath(path).startswith(FONTS) for path in fonts), fonts)
        names = {os.path.basename(path) for path in fonts}
        self.assertLessEqual({"DejaVuSans.ttf", "LiberationSans-Bold.ttf"}, names, fonts)
        self.assertFalse([name for name in names if "Mono" in name], fonts)

        window.activate()
        self.session.key("Return")
        self.assert_ends_cleanly(program)


class StartFailureTest(SessionTest):

    session_per_test = False

    def test_a_missing_or_unreachable_display_is_named_in_one_line_and_ends_with_1(self):
        free = next(n for n in range(900, 1000) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        cases = [
            ("no display", {},
             "velmorin: cannot open a display to show the window on"),
            ("nobody answers on the display", {"DISPLAY": f":{free}"},
             f"velmorin: cannot show the window: the X server of display \":{free}\" cannot be "
             "reached"),
        ]
        # Nothing of a desktop this runs in reaches the program.
        desktop = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR",
                   "DBUS_SESSION_BUS_ADDRESS")
        for what, env, line in cases:
            with self.subTest(what):
                merged = {**{k: v for k, v in os.environ.items() if k not in desktop},
                          **PLAIN_ENV, **env}
                result = subprocess.run([self.parameters.program], capture_output=True,
                                        text=True, stdin=subprocess.DEVNULL,
                                        env={k: v for k, v in merged.items() if v is not None},
                                        timeout=self.EXIT_TIMEOUT)
                self.assertEqual((result.returncode, result.stderr, result.stdout),
                                 (1, line + "\n", ""))


if __name__ == "__main__":
    main("program")
