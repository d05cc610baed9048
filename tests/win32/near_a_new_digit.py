#!/usr/bin/python3
"""Runs a command with Wine's clock a few seconds before the running-time line gains a digit.

    near_a_new_digit.py LEAD COMMAND...

Wine's programs read the tick count from Wine's server, which reads the monotonic clock. The
server is ended and COMMAND runs in a time namespace whose clocks read a little over a day, LEAD
seconds before second 10 of a minute (where "9 secondi" becomes "10 secondi"), so that the server
it starts reads them too; Wine's programs and their server must share one clock, since the programs
work out timeouts from their own. The server is ended afterwards, so that later programs get one
with the real clocks. It ends every program of the Wine prefix: run alone.
"""

import os
import subprocess
import sys
import time

DAY = 86400


def offset(clock, lead):
    """The whole seconds that make `clock` read `lead` seconds before second 10 of a minute,
    a little over a day from now."""
    now = time.clock_gettime(clock)
    target = ((int(now) + DAY) // 60 + 1) * 60 + 10
    return round(target - lead - now)


def main():
    lead = float(sys.argv[1])
    command = sys.argv[2:]
    subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL, check=False)
    subprocess.run(["wineserver", "-w"], stderr=subprocess.DEVNULL, check=False)
    # A user without the right to make namespaces makes them inside a user namespace of its own.
    user = [] if os.geteuid() == 0 else ["--user", "--map-current-user"]
    try:
        return subprocess.run(["unshare", *user, "--time",
                               f"--monotonic={offset(time.CLOCK_MONOTONIC, lead)}",
                               f"--boottime={offset(time.CLOCK_BOOTTIME, lead)}",
                               "--fork", "--kill-child", *command], check=False).returncode
    finally:
        subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["wineserver", "-w"], stderr=subprocess.DEVNULL, check=False)


if __name__ == "__main__":
    sys.exit(main())
