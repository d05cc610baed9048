#!/usr/bin/python3
"""End-to-end tests of the program as a Debian root file system has it installed, with nothing
but the package and its dependencies: the program runs inside ROOT (scripts/in-root.sh) and shows
its window on a private X desktop of this machine (desktop_session.DesktopSession), which reads it
from outside as in window_test.py. Needs root.

    debian_root_test.py ROOT [TEST...]
"""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (CAPTION, INNER_SIZE, mapped_fonts, next_lines,  # noqa: E402
                             system_uptime)
from e2e_case import SessionTest, main  # noqa: E402

IN_ROOT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "scripts", "in-root.sh")
PROGRAM = "/usr/bin/velmorin"  # inside the root

LINE_HEIGHT = 17

# A minimal root has no time zone and no locale but C.UTF-8: both ends read UTC.
os.environ["TZ"] = "UTC"
time.tzset()
ROOT_ENV = {"TZ": "UTC", "LANG": "C.UTF-8", "LC_ALL": None, "LANGUAGE": None}


def in_root(root, argv, shares=()):
    return [IN_ROOT, root, *[a for path in shares for a in ("--share", path)], "--", *argv]


def session_shares(session):
    """What of the session the program reaches through the file system: the session's directory
    (the AT-SPI bus is a socket in its runtime directory), the session bus's socket where it is
    one, and X's socket directory (X is also reached through its abstract socket)."""
    shares = [session.directory, "/tmp/.X11-unix"]
    bus = re.match(r"unix:path=([^,]+)", session.env["DBUS_SESSION_BUS_ADDRESS"])
    if bus:
        shares.append(bus[1])
    return shares


class InstalledWindowTest(SessionTest):

    def test_reads_out_both_lines_at_its_size_in_the_packaged_faces_and_ends_on_enter(self):
        root = self.parameters.root
        program = self.launch(in_root(root, [PROGRAM], session_shares(self.session)), ROOT_ENV)
        window = program.wait_window(self.START_TIMEOUT)
        self.assertEqual(window.title(), CAPTION)
        self.assertEqual(window.client_rect()[2:], INNER_SIZE)

        start, running = program.wait_lines(self.START_TIMEOUT)
        self.assert_lines_current(start, running, system_uptime())
        later, _ = next_lines(program, running, 3)
        self.assertEqual(later[0], start)

        # Each line one line of bold 16-pixel Liberation Sans high, in the root's own copies of
        # the faces its package depends on.
        Atspi = self.session.atspi.Atspi
        heights = [node.get_extents(Atspi.CoordType.SCREEN).height
                   for role, _, node in program.accessible_nodes() if role == Atspi.Role.LABEL]
        self.assertEqual(heights, [LINE_HEIGHT, LINE_HEIGHT])
        fonts = mapped_fonts(program.pid)
        root_fonts = os.path.join(os.path.realpath(root), "usr", "share", "fonts", "")
        self.assertTrue(all(path.startswith(root_fonts) for path in fonts), fonts)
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
                          **ROOT_ENV, **env}
                result = subprocess.run(in_root(self.parameters.root, [PROGRAM]),
                                        capture_output=True, text=True,
                                        env={k: v for k, v in merged.items() if v is not None},
                                        timeout=self.EXIT_TIMEOUT)
                self.assertEqual((result.returncode, result.stderr, result.stdout),
                                 (1, line + "\n", ""))


if __name__ == "__main__":
    main("root")
