#!/usr/bin/python3
"""End-to-end tests of the installed program in hostile surroundings: limits too short for a
window, scale settings Qt cannot use, its window destroyed or its connection cut by others, a
display that cannot be reached, a platform plugin that is not there, a screen smaller than the
window. It never hangs and never dumps core: it works, or says in one line of its own why not
and exits with 1.

    surroundings_test.py PROGRAM PLAIN_PROGRAM [TEST...]

PLAIN_PROGRAM is the same program built without sanitizers (the same file where PROGRAM has
none): AddressSanitizer itself cannot start under an address-space limit.
"""

import os
import signal
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import INNER_SIZE, centred, poll  # noqa: E402
from e2e_case import SessionTest, lines_of, main  # noqa: E402

KiB = 1024
MiB = 1024 * KiB


class SurroundingsTest(SessionTest):

    def programs(self):
        """(what, path) of each distinct build under test."""
        plain = self.parameters.plain_program
        both = [("program", self.parameters.program), ("program without sanitizers", plain)]
        return both[:1] if self.parameters.program == plain else both

    def assert_works_and_closes(self, program):
        """Both lines readable, a tick, and Chiudi ends it with 0."""
        program.wait_window(self.START_TIMEOUT)
        start, running = program.wait_lines(self.START_TIMEOUT)
        poll("a tick", lambda: (program.lines() or (None, running))[1] != running, 3)
        program.press_button()
        self.assert_ends_cleanly(program)


class LimitsTest(SurroundingsTest):
    """Descriptors, address space and stack below what a window needs: with 8 or 9 descriptors
    the window used to stay black and never end, with 5 it dumped core, with 100 MiB of address
    space it showed nothing and never ended, with a 64 KiB stack it dumped core."""

    # prlimit's option, the limit, what the program's line names.
    CASES = [("nofile", 5, "file descriptors"), ("nofile", 8, "file descriptors"),
             ("nofile", 9, "file descriptors"), ("stack", 64 * KiB, "stack"),
             ("as", 100 * MiB, "address space")]
    RAISED_HARD = {"nofile": "4096", "stack": "unlimited", "as": "unlimited"}

    def cases(self):
        for what, program in self.programs():
            for resource, limit, named in self.CASES:
                # AddressSanitizer reserves terabytes before main.
                if resource == "as" and program != self.parameters.plain_program:
                    continue
                yield f"{what}, {resource} {limit}", program, resource, limit, named

    def test_a_short_soft_limit_is_raised_and_the_window_works(self):
        for case, program, resource, limit, _ in self.cases():
            with self.subTest(case):
                hard = self.RAISED_HARD[resource]
                launched = self.launch(["prlimit", f"--{resource}={limit}:{hard}", "--", program])
                self.assert_works_and_closes(launched)
                self.assertEqual(lines_of(launched.stderr()), [])

    def test_a_hard_limit_too_short_is_named_in_one_line_and_ends_with_1(self):
        for case, program, resource, limit, named in self.cases():
            with self.subTest(case):
                result = self.run_to_end(["prlimit", f"--{resource}={limit}:{limit}", "--",
                                          program])
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(len(lines_of(result.stderr)), 1, result.stderr)
                self.assertRegex(result.stderr, rf"^velmorin: not enough {named}: the window "
                                 r"needs \d+( [KM]iB)?, the hard limit allows \d+")


class ScaleSettingsTest(SurroundingsTest):
    """Qt's scale settings with values it cannot use (a negative factor used to dump core): each
    ignored with one warning line, the window as without it."""

    CASES = [("QT_SCALE_FACTOR", "-1", True), ("QT_SCALE_FACTOR", "0", True),
             ("QT_SCALE_FACTOR", "nan", True), ("QT_SCALE_FACTOR", "inf", True),
             ("QT_SCALE_FACTOR", "due", True), ("QT_SCREEN_SCALE_FACTORS", "1;-2", True),
             ("QT_SCREEN_SCALE_FACTORS", "Virtual-1=0", True), ("QT_FONT_DPI", "-96", True),
             ("QT_SCALE_FACTOR", "1", False), ("QT_SCREEN_SCALE_FACTORS", "screen=1;", False)]

    def test_unusable_scale_settings_are_ignored_with_one_warning_line(self):
        for what, program in self.programs():
            for name, value, unusable in self.CASES:
                with self.subTest(f"{what}, {name}={value}"):
                    launched = self.launch([program], {name: value})
                    self.assert_works_and_closes(launched)
                    warning = f"velmorin: ignoring {name}={value}: not a positive finite number"
                    self.assertEqual(lines_of(launched.stderr()), [warning] if unusable else [])


class OthersTest(SurroundingsTest):
    """What other clients do to the program's window and connection."""

    def test_its_window_destroyed_by_another_client_ends_the_program_with_0(self):
        program = self.launch()
        window = program.wait_window(self.START_TIMEOUT)
        program.wait_lines(self.START_TIMEOUT)
        self.session.run(["xdotool", "windowclose", str(window.xid)])
        self.assertEqual(program.wait(self.EXIT_TIMEOUT), 0, program.stderr())
        self.assertEqual(lines_of(program.stderr()), [])

    def test_a_connection_cut_by_another_client_is_named_in_one_line(self):
        program = self.launch()
        window = program.wait_window(self.START_TIMEOUT)
        program.wait_lines(self.START_TIMEOUT)
        self.session.run(["xkill", "-id", str(window.xid)])
        self.assertEqual(program.wait(self.EXIT_TIMEOUT), 1, program.stderr())
        self.assertEqual(lines_of(program.stderr()), [
            f'velmorin: lost the connection to the X server of display "{self.session.display}"'])

    def test_the_x_server_gone_is_named_in_one_line(self):
        program = self.launch()
        program.wait_window(self.START_TIMEOUT)
        program.wait_lines(self.START_TIMEOUT)
        display = self.session.display
        self.session.kill_server()
        self.assertEqual(program.wait(self.EXIT_TIMEOUT), 1, program.stderr())
        self.assertEqual(lines_of(program.stderr()), [
            f'velmorin: lost the connection to the X server of display "{display}"'])


class StartTest(SurroundingsTest):
    """Where Qt cannot start: the program's one line names the cause instead of Qt's lines and
    the X library's."""

    def test_each_cause_is_named_in_one_line_and_ends_with_1(self):
        display = self.session.display
        free = f":{int(display[1:]) + 1000}"
        cases = [
            ("platform plugin not installed", {"QT_QPA_PLATFORM": "nosuch"},
             "cannot show the window: Qt's platform plugin \"nosuch\" is not installed"),
            ("no X server there", {"DISPLAY": free},
             f"cannot show the window: the X server of display \"{free}\" cannot be reached"),
            ("not a display name", {"DISPLAY": "nowhere"},
             "cannot show the window: DISPLAY=\"nowhere\" names no X display"),
        ]
        for what, env, line in cases:
            with self.subTest(what):
                self.assert_named_in_one_line(env, line)

    def test_an_x_server_refusing_the_connection_is_named_with_its_reason(self):
        with self.new_session(cookie=True, window_manager=False, accessible=False) as locked:
            self.assert_named_in_one_line(
                {"XAUTHORITY": os.devnull},
                f"cannot show the window: the X server of display \"{locked.display}\" refused "
                "the connection: Authorization required", locked)

    def assert_named_in_one_line(self, env, line, session=None):
        result = self.run_to_end([self.parameters.program], env, session)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(len(lines_of(result.stderr)), 1, result.stderr)
        self.assertTrue(result.stderr.startswith("velmorin: " + line), result.stderr)


class SmallScreenTest(SurroundingsTest):
    """Centred, the frame's top-left corner never lies above or left of the screen, also where
    the screen is smaller than the window and where the window manager answers the request for
    its frame late (held up for 3 s: the window used to map with its title bar above the top
    edge), and under a scale factor (the manager's frame is in the screen's pixels)."""

    CASES = [((300, 80), False, {}), ((640, 60), False, {}), ((200, 1024), False, {}),
             ((300, 80), True, {}), ((1280, 100), True, {}), ((1280, 1024), True, {}),
             ((1280, 1024), False, {"QT_SCALE_FACTOR": "2"}),
             ((300, 80), False, {"QT_SCALE_FACTOR": "2"})]

    session_per_test = False  # one for each case

    def test_the_frame_is_centred_and_never_above_or_left_of_the_screen(self):
        for screen, late, env in self.CASES:
            with self.subTest(screen=screen, late=late, env=env), \
                    self.new_session(screen=screen, accessible=False) as session:
                if late:
                    session.signal_window_manager(signal.SIGSTOP)
                program = self.launch(env=env, session=session)
                if late:
                    time.sleep(3)
                    session.signal_window_manager(signal.SIGCONT)
                window = program.wait_window(self.START_TIMEOUT)
                # Where it settles: the same place twice, half a second apart.
                seen = []
                def settled():
                    seen.append(window.outer_rect())
                    time.sleep(0.5)
                    return seen[-1] == window.outer_rect()
                poll("the window settled", settled, 10, interval=0)
                left, top, width, height = window.outer_rect()
                for x, y, _, _ in seen:
                    self.assertGreaterEqual(min(x, y), 0, seen)
                x, y = centred(screen, (width, height))
                self.assertLessEqual(abs(left - x), 1, seen)
                self.assertLessEqual(abs(top - y), 1, seen)
                # Centred by its own size, not by the one X gave it before a late manager let
                # the program's size through.
                scale = int(env.get("QT_SCALE_FACTOR", 1))
                self.assertEqual(window.client_rect()[2:], tuple(n * scale for n in INNER_SIZE))
                program.kill()


if __name__ == "__main__":
    main("program", "plain_program")
