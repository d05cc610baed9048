#!/usr/bin/python3
"""Shows a program on a private X desktop (desktop_session.DesktopSession), saves a screenshot,
prints the two lines as a screen reader reads them, presses the button and exits with the
program's exit code; where the program ends before its window is up, with its own word on why.

    show.py PROGRAM --screenshot OUT.png [--window-only]
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import DesktopSession, poll  # noqa: E402


def show(program_path, screenshot, window_only):
    screenshot = os.path.abspath(screenshot)
    with DesktopSession() as session:
        program = session.launch([os.path.abspath(program_path)])
        try:
            window = program.wait_window()
            program.wait_lines()
            poll("both lines drawn", lambda: session.text_drawn(program), 30)
        except AssertionError:
            if program.running():
                raise
            sys.stderr.write(program.stderr())
            return program.process.returncode
        lines = program.lines()
        session.screenshot(screenshot, window.outer_rect() if window_only else None)
        print(f"Screenshot: {screenshot}")
        print("A screen reader reads:")
        for line in lines:
            print(f"  {line!r}")
        program.press_button()
        return program.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--window-only", action="store_true")
    args = parser.parse_args()
    return show(args.program, args.screenshot, args.window_only)


if __name__ == "__main__":
    sys.exit(main())
