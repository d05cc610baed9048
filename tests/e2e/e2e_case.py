"""What every end-to-end test of the program has: its parameters, read once from the command line
ahead of the names of the tests, and a private session of its own (desktop_session.py), started
for each test with the options its class gives.

    SCRIPT PARAMETER... [TEST...]

Without TEST, each test of SCRIPT runs in a process of its own: a process holds one session with
AT-SPI. A script whose tests were all skipped exits with SKIPPED, which CTest shows as skipped.
"""

import argparse
import os
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (SKIPPED, START_LINE, DesktopSession, next_lines,  # noqa: E402
                             numbers, running_seconds, start_instant_candidates)


def lines_of(text):
    """The lines of text that are not blank."""
    return [line for line in text.splitlines() if line.strip()]


class SessionTest(unittest.TestCase):
    """A test with a session of its own, `session_class` made with `session_options`; without
    `session_per_test`, the test makes its sessions itself, or needs none."""

    session_class = DesktopSession
    session_options = {}
    session_per_test = True
    # Set by main(): the program under test and whatever else the script takes.
    parameters = argparse.Namespace()

    # Generous: the program under test is a sanitizer build, and ctest runs tests side by side.
    START_TIMEOUT = 60
    EXIT_TIMEOUT = 30

    def setUp(self):
        if self.session_per_test:
            self.session = self.new_session().__enter__()
            self.addCleanup(self.session.close)

    def new_session(self, **options):
        """A session of the test's class, its options changed by `options`, to be entered."""
        return self.session_class(**{**self.session_options, **options})

    def launch(self, argv=None, env=None, session=None):
        """Starts argv (the program under test by default) in the session; a program still
        running when the test ends, which only a failing test leaves, is reported and killed."""
        session = session or self.session
        program = session.launch(argv or [self.parameters.program], env)

        def report():
            if program.running():
                sys.stderr.write(f"--- standard error of {program.process.args[0]}\n"
                                 f"{program.stderr()}\n{session.logs()}\n")
                program.kill()
        self.addCleanup(report)
        return program

    def run_to_end(self, argv, env=None, session=None):
        """Runs argv in the session, with its environment(env), to its end; it must end by
        itself, and print nothing on its standard output."""
        result = subprocess.run(argv, env=(session or self.session).environment(env),
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=self.EXIT_TIMEOUT)
        self.assertEqual(result.stdout, "")
        return result

    def assert_ends_cleanly(self, program):
        self.assertEqual(program.wait(self.EXIT_TIMEOUT), 0, program.stderr())

    def assert_lines_current(self, start, running, uptime):
        """The running-time line is at most a tick old, and both lines read the clock that
        counts from the system's start: `uptime`, read just now."""
        seconds = running_seconds(running)
        self.assertGreaterEqual(uptime - seconds, -1, (running, uptime))
        self.assertLessEqual(uptime - seconds, 2.5, (running, uptime))
        match = START_LINE.match(start)
        self.assertIn((numbers(match["date"]), numbers(match["time"])),
                      start_instant_candidates(uptime), start)

    def assert_moves_on(self, program, start, running):
        """A tick within two seconds: the running time one or two seconds on, the start instant
        line as it was."""
        later, waited = next_lines(program, running, 2)
        self.assertLess(waited, 2)
        self.assertEqual(later[0], start)
        self.assertIn(running_seconds(later[1]) - running_seconds(running), (1, 2),
                      (running, later[1]))


def main(*parameters):
    """Reads `parameters` (names) from the command line, the program's path first, then runs the
    calling script's tests."""
    values = sys.argv[1:1 + len(parameters)]
    if len(values) < len(parameters):
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} {' '.join(p.upper() for p in parameters)}"
                 " [TEST...]")
    SessionTest.parameters = argparse.Namespace(
        **{name: os.path.abspath(value) for name, value in zip(parameters, values)})
    names = sys.argv[1 + len(parameters):]
    module = sys.modules["__main__"]
    if not names:
        suite = unittest.defaultTestLoader.loadTestsFromModule(module)
        names = [test.id().removeprefix("__main__.") for group in suite for test in group]
        outcomes = {name: subprocess.run([sys.executable, sys.argv[0], *values, name]).returncode
                    for name in names}
        failed = [name for name, code in outcomes.items() if code not in (0, SKIPPED)]
        skipped = [name for name, code in outcomes.items() if code == SKIPPED]
        print(f"{len(names) - len(failed) - len(skipped)} passed, {len(failed)} failed, "
              f"{len(skipped)} skipped" + "".join(f"\nfailed: {name}" for name in failed) +
              "".join(f"\nskipped: {name}" for name in skipped))
        sys.exit(1 if failed else SKIPPED if len(skipped) == len(names) else 0)
    result = unittest.main(module=module, argv=[sys.argv[0], *names], exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(SKIPPED if result.skipped and len(result.skipped) == result.testsRun else 0)
