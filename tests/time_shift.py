#!/usr/bin/python3
"""Runs a program with its clocks moved, in a time namespace of its own (root only): as after a
suspend, or on a machine that has been up for long.

    time_shift.py [--or-as-is] CLOCKS [PROGRAM [ARG...]]

CLOCKS is one of
    AHEAD_NS                  the boot-time clock AHEAD_NS nanoseconds ahead, the monotonic one
                              as it is (a suspend of that long)
    --monotonic AHEAD_NS      both clocks AHEAD_NS nanoseconds ahead
    --before-new-digit LEAD   both clocks a little over a day, LEAD seconds before second 10 of a
                              minute, where the running-time line gains a digit

The program keeps this process's id: the namespace is entered on exec. A Wine program takes the
tick count from Wine's server, which must start inside the namespace: it is run so in a Wine
session of its own (desktop_session.py --wine). Without a program, only tries. Where the system
has no time namespaces for this user it exits with 77, or with --or-as-is runs the program with
the clocks as they are.
"""

import ctypes
import errno
import os
import sys
import time

CLONE_NEWTIME = 0x80
SKIPPED = 77
DAY = 86400
NS = 10**9


def before_new_digit(clock, lead):
    """The offset that makes `clock` read `lead` seconds before second 10 of a minute, a little
    over a day from now."""
    now = time.clock_gettime_ns(clock)
    target = ((now // NS + DAY) // 60 + 1) * 60 + 10
    return target * NS - round(lead * NS) - now


def offsets(args):
    """The clocks' offsets in nanoseconds, from the CLOCKS arguments at the front of args."""
    if args[0] == "--before-new-digit":
        args.pop(0)
        lead = float(args.pop(0))
        return {"boottime": before_new_digit(time.CLOCK_BOOTTIME, lead),
                "monotonic": before_new_digit(time.CLOCK_MONOTONIC, lead)}
    clocks = ["boottime"]
    if args[0] == "--monotonic":
        args.pop(0)
        clocks.append("monotonic")
    ahead = int(args.pop(0))
    return {clock: ahead for clock in clocks}


def main():
    args = sys.argv[1:]
    as_is = args[0] == "--or-as-is"
    if as_is:
        args.pop(0)
    moved = offsets(args)
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWTIME) != 0:
        error = ctypes.get_errno()
        if error not in (errno.EPERM, errno.EINVAL, errno.ENOSYS):
            raise OSError(error, os.strerror(error))
        sys.stderr.write(f"time_shift.py: no time namespace: {os.strerror(error)}\n")
        if not as_is or not args:
            return SKIPPED
    else:
        # Written before any process enters the namespace; in whole seconds and nanoseconds.
        with open("/proc/self/timens_offsets", "w") as written:
            for clock, offset in moved.items():
                written.write(f"{clock} {offset // NS} {offset % NS}\n")
    if not args:
        return 0
    os.execvp(args[0], args)


if __name__ == "__main__":
    sys.exit(main())
