#!/usr/bin/python3
"""The running-time line shows every second: ten windows, opened at ten moments of a second of
the boot-time clock, each read as a screen reader reads it every 80 ms for 9 s, never jump over
a second. Also with the boot-time clock ahead of the monotonic one by x.499 s and x.999 s, as
after a suspend (a time namespace), where a timer that keeps to the monotonic clock's whole and
half seconds reads the line just before or just after a second begins.

    seconds_test.py PROGRAM [TEST...]
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import RUNNING_LINE, SKIPPED, TIME_SHIFT, poll, running_seconds  # noqa: E402
from e2e_case import SessionTest, main  # noqa: E402

WINDOWS = 10
READ_EVERY = 0.08
READ_FOR = 9.0

NS = 10**9
HOUR = 3600 * NS


def boot_minus_monotonic():
    return time.clock_gettime_ns(time.CLOCK_BOOTTIME) - time.clock_gettime_ns(time.CLOCK_MONOTONIC)


class EverySecondTest(SessionTest):
    START_TIMEOUT = 90  # ten sanitizer builds starting at once, beside other tests

    def shift_for(self, ahead):
        """The boot-time offset that puts the windows' boot-time clock `ahead` ns ahead of their
        monotonic one; None for the clocks as they are."""
        if ahead is None:
            return None
        return ahead - boot_minus_monotonic()

    def launch_at_ten_moments(self, shift):
        """Ten programs, the k-th started when their boot-time clock is at k/10 of a second."""
        offset = shift or 0
        programs = []
        for k in range(WINDOWS):
            while True:
                now = time.clock_gettime_ns(time.CLOCK_BOOTTIME) + offset
                wait = (k * NS // WINDOWS - now) % NS
                if wait < 2_000_000 or wait > NS - 2_000_000:
                    break
                time.sleep((wait - 1_000_000) / NS)
            program = self.parameters.program
            argv = [program] if shift is None else [sys.executable, TIME_SHIFT, str(shift), program]
            programs.append(self.launch(argv))
        return programs

    def running_label(self, program):
        Atspi = self.session.atspi.Atspi

        def found():
            try:
                labels = [node for role, name, node in program.accessible_nodes()
                          if role == Atspi.Role.LABEL and RUNNING_LINE.match(name or "")]
            except self.session.atspi.Error:
                return None
            return labels[0] if len(labels) == 1 else None
        return poll("running-time line", found, self.START_TIMEOUT)

    def assert_every_second_shown(self, ahead=None):
        shift = self.shift_for(ahead)
        if shift is not None:
            probe = subprocess.run([sys.executable, TIME_SHIFT, str(shift)])
            if probe.returncode == SKIPPED:
                self.skipTest("no time namespaces here")
        offset = shift or 0
        programs = self.launch_at_ten_moments(shift)
        labels = [self.running_label(program) for program in programs]

        readings = [[] for _ in programs]
        end = time.monotonic() + READ_FOR
        while time.monotonic() < end:
            began = time.monotonic()
            for label, seen in zip(labels, readings):
                shown = running_seconds(label.get_name())
                boot = (time.clock_gettime_ns(time.CLOCK_BOOTTIME) + offset) / NS
                seen.append((shown, boot))
            time.sleep(max(0.0, READ_EVERY - (time.monotonic() - began)))

        for k, seen in enumerate(readings):
            shown = [value for value, _ in seen]
            steps = [b - a for a, b in zip(shown, shown[1:]) if b != a]
            with self.subTest(window=k):
                self.assertNotIn(None, shown)
                self.assertEqual(set(steps), {1}, f"window {k} showed {shown}")
                self.assertGreaterEqual(len(steps), int(READ_FOR) - 1, shown)
                # The line is the windows' own boot-time clock, at most a tick behind it.
                for value, boot in seen:
                    self.assertLessEqual(value, boot + 0.2, (value, boot))
                    self.assertGreater(value, boot - 2.5, (value, boot))
        for program in programs:
            program.press_button()
            self.assert_ends_cleanly(program)

    def test_windows_opened_at_ten_moments_of_a_second_show_every_second(self):
        self.assert_every_second_shown()

    def test_boot_time_clock_ahead_by_x_499_seconds(self):
        self.assert_every_second_shown(ahead=HOUR + 499_000_000)

    def test_boot_time_clock_ahead_by_x_999_seconds(self):
        self.assert_every_second_shown(ahead=HOUR + 999_000_000)


if __name__ == "__main__":
    main("program")
