#!/usr/bin/python3
"""Runs a program with its boot-time clock moved ahead by OFFSET nanoseconds, as after a
suspend, in a time namespace (root only). With --monotonic the monotonic clock moves with it, as
for Wine, whose tick count follows the monotonic clock; without, the monotonic clock stays.

    time_shift.py [--monotonic] OFFSET_NS [PROGRAM [ARG...]]

The program keeps this process's id: the namespace is entered on exec. Without a program, only
tries. Exits with 77 where the system has no time namespaces for this user.
"""

import ctypes
import errno
import os
import sys

CLONE_NEWTIME = 0x80
SKIPPED = 77


def main():
    args = sys.argv[1:]
    clocks = ["boottime"]
    if args[0] == "--monotonic":
        clocks.append("monotonic")
        args.pop(0)
    offset = int(args.pop(0))
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWTIME) != 0:
        error = ctypes.get_errno()
        if error in (errno.EPERM, errno.EINVAL, errno.ENOSYS):
            sys.stderr.write(f"time_shift.py: no time namespace: {os.strerror(error)}\n")
            return SKIPPED
        raise OSError(error, os.strerror(error))
    # Written before any process enters the namespace; in whole seconds and nanoseconds.
    with open("/proc/self/timens_offsets", "w") as offsets:
        for clock in clocks:
            offsets.write(f"{clock} {offset // 10**9} {offset % 10**9}\n")
    if not args:
        return 0
    os.execvp(args[0], args)


if __name__ == "__main__":
    sys.exit(main())
