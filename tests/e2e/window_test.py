#!/usr/bin/python3
"""End-to-end tests of the installed program on a private X desktop with a real window manager.

    window_test.py PROGRAM [TEST...]

with TEST as unittest names them (WindowTest.test_two_instances_run_side_by_side).
"""

import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (CAPTION, INNER_SIZE, RUNNING_LINE, SCREEN,  # noqa: E402
                             TIME_SHIFT, Timeout, centred, next_lines, poll, system_uptime)
from e2e_case import SessionTest, main  # noqa: E402


def png_pixels(path):
    """(width, height, ARGB pixels row by row) of a PNG file, as ImageMagick decodes it."""
    width, height = (int(n) for n in subprocess.run(
        ["identify", "-format", "%w %h", path], check=True, capture_output=True,
        text=True).stdout.split())
    rgba = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    pixels = [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]
              for i in range(0, len(rgba), 4)]
    return width, height, pixels


def premultiplied(argb):
    alpha = argb >> 24
    return (alpha,) + tuple(((argb >> shift & 0xFF) * alpha + 127) // 255 for shift in (16, 8, 0))


def same_icon(expected, actual):
    """Whether two (width, height, ARGB pixels) pictures are the same. Qt keeps a window's icon
    premultiplied by its alpha, which rounds the colour of a pixel that is partly transparent, so
    they are compared premultiplied, give or take that rounding."""
    if expected[:2] != actual[:2] or len(expected[2]) != len(actual[2]):
        return False
    return all(abs(a - b) <= 1 for e, w in zip(expected[2], actual[2])
               for a, b in zip(premultiplied(e), premultiplied(w)))


def digits(text):
    return sum(c.isdigit() for c in text)


def ink_span(session, box, path):
    """(first ink column, last ink column, widest blank run between them) of the screen at
    box = (left, top, width, height): ink is darker than halfway to black from the background,
    the picture's most common grey."""
    session.screenshot(path, box)
    width, height = box[2], box[3]
    grey = subprocess.run(["convert", path, "-colorspace", "Gray", "-depth", "8", "gray:-"],
                          check=True, capture_output=True).stdout
    background = max(set(grey), key=grey.count)
    ink = [any(grey[y * width + x] < background // 2 for y in range(height))
           for x in range(width)]
    columns = [x for x, inked in enumerate(ink) if inked]
    if not columns:
        return None
    gaps = [b - a - 1 for a, b in zip(columns, columns[1:])]
    return columns[0], columns[-1], max(gaps, default=0)


class WindowTest(SessionTest):

    def test_window_shows_the_uptime_and_closes_from_its_button(self):
        program = self.launch()
        window = program.wait_window(self.START_TIMEOUT)
        self.assertEqual(window.title(), CAPTION)
        # The window carries the clock icon that the desktop entry names in every size of the
        # theme that a window is drawn at (up to 64 px), each the same as the installed picture;
        # the larger ones stay the theme's.
        icons = {(width, height): (width, height, pixels)
                 for width, height, pixels in window.icons()}
        themes = os.path.join(os.path.dirname(self.parameters.program), "..", "share", "icons",
                              "hicolor")
        theme_sizes = sorted(int(d.split("x")[0]) for d in os.listdir(themes) if d != "scalable")
        sizes = [size for size in theme_sizes if size <= 64]
        self.assertGreater(len(theme_sizes), len(sizes), theme_sizes)
        self.assertEqual(sorted(icons), [(size, size) for size in sizes])
        for size in sizes:
            installed = png_pixels(os.path.join(themes, f"{size}x{size}", "apps", "velmorin.png"))
            self.assertTrue(same_icon(installed, icons[(size, size)]), f"{size}x{size} icon")

        # Its size as laid out, and centred with its frame on the screen.
        self.assertEqual(window.client_rect()[2:], INNER_SIZE)
        left, top, width, height = window.outer_rect()
        x, y = centred(SCREEN, (width, height))
        self.assertLessEqual(abs(left - x), 1, window.outer_rect())
        self.assertLessEqual(abs(top - y), 1, window.outer_rect())

        start, running = program.wait_lines(self.START_TIMEOUT)
        self.assert_lines_current(start, running, system_uptime())
        self.assert_moves_on(program, start, running)

        program.press_button()
        self.assert_ends_cleanly(program)

    def test_it_is_mapped_centred_with_its_frame_and_stays_there(self):
        # Also where the window manager is held up at the program's start, so that it answers the
        # request for the frame after the window could have been shown.
        for held in (0, 0.1):
            with self.subTest(window_manager_held_for=held):
                watch = self.session.watch_frames()
                self.addCleanup(watch.close)
                program = self.launch()
                if held:
                    self.session.signal_window_manager(signal.SIGSTOP)
                    time.sleep(held)
                    self.session.signal_window_manager(signal.SIGCONT)
                places = watch.places(program.pid)
                size = places[0][2:]
                self.assertEqual(places, [centred(SCREEN, size) + size])
                program.kill()

    def test_a_line_that_gains_a_digit_is_drawn_whole(self):
        # The program's clocks reach second 10 of a minute a few seconds after it starts; it
        # gains a digit there each minute, so a late start only waits for the next one.
        program = self.launch([sys.executable, TIME_SHIFT, "--or-as-is", "--before-new-digit",
                               "5", self.parameters.program])
        program.wait_window(self.START_TIMEOUT)
        program.wait_lines(self.START_TIMEOUT)
        Atspi = self.session.atspi.Atspi
        label = [node for role, name, node in program.accessible_nodes()
                 if role == Atspi.Role.LABEL and RUNNING_LINE.match(name)][0]
        path = os.path.join(self.session.directory, "line.png")

        def on_screen():
            box = label.get_extents(Atspi.CoordType.SCREEN)
            return ink_span(self.session, (box.x, box.y, box.width, box.height), path)

        # Each second the line settles; its picture then gives the widest gap between words.
        shown, changed, settled = label.get_name(), time.monotonic(), None
        deadline = time.monotonic() + 75
        while time.monotonic() < deadline:
            text = label.get_name()
            if text == shown:
                if settled is None and time.monotonic() - changed > 0.3:
                    settled = on_screen()
                time.sleep(0.01)
                continue
            if settled is None or digits(text) != digits(shown) + 1:
                shown, changed, settled = text, time.monotonic(), None
                continue
            spans = []
            for _ in range(6):
                spans.append(on_screen())
                time.sleep(0.04)
            self.assertLessEqual(max(gap for _, _, gap in spans), settled[2] + 2,
                                 (shown, text, settled, spans))
            # The last picture holds the longer line.
            self.assertGreater(spans[-1][1] - spans[-1][0], settled[1] - settled[0] + 3,
                               (shown, text, settled, spans))
            program.press_button()
            self.assert_ends_cleanly(program)
            return
        self.fail("the running-time line gained no digit within 75 s")

    def press_alt_f4(self, program, window):
        # Now and then, under load, the first press goes astray between xdotool's synthetic
        # events and openbox's key grab (a bare Qt window shows the same); a user presses again.
        for _ in range(3):
            window.activate()
            self.session.key("alt+F4")
            try:
                program.process.wait(5)
                return
            except subprocess.TimeoutExpired:
                continue

    def test_each_way_of_closing_ends_the_program_with_exit_code_0(self):
        ways = {
            "mouse click on the button": lambda program, window: program.click_button(),
            "close box": lambda program, window: window.request_close(),
            "Alt+F4": self.press_alt_f4,
        }
        for way, close in ways.items():
            with self.subTest(way):
                program = self.launch()
                window = program.wait_window(self.START_TIMEOUT)
                program.wait_lines(self.START_TIMEOUT)
                close(program, window)
                self.assert_ends_cleanly(program)

    def test_two_instances_run_side_by_side(self):
        first, second = self.launch(), self.launch()
        windows = [first.wait_window(self.START_TIMEOUT), second.wait_window(self.START_TIMEOUT)]
        self.assertNotEqual(windows[0].xid, windows[1].xid)
        first_lines = first.wait_lines(self.START_TIMEOUT)
        second_lines = second.wait_lines(self.START_TIMEOUT)
        for lines in first_lines, second_lines:
            self.assert_lines_current(*lines, system_uptime())

        first.press_button()
        self.assert_ends_cleanly(first)
        # The other one goes on ticking.
        poll("second window still ticking",
             lambda: (second.lines() or (None, second_lines[1]))[1] != second_lines[1], 3)
        second.press_button()
        self.assert_ends_cleanly(second)


class NoWindowManagerTest(SessionTest):

    session_options = {"window_manager": False}

    def test_alt_space_leaves_the_program_running(self):
        # No window manager takes Alt+Space for a window menu here: it reaches the button, which
        # must not take it for a press. Space then does, so the keys do reach it.
        program = self.launch()
        running = program.wait_lines(self.START_TIMEOUT)[1]
        # The window opens centred, under the pointer, which has the keyboard without a window
        # manager.
        self.session.key("alt+space")
        try:
            next_lines(program, running, 3)
        except Timeout:
            self.fail(f"Alt+Space: no new line, exit code {program.process.poll()}\n"
                      f"{program.stderr()}")
        self.session.key("space")
        self.assert_ends_cleanly(program)


if __name__ == "__main__":
    main("program")
