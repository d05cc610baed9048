#!/usr/bin/python3
"""Start-up, peak memory and idle CPU of the program's window beside the bare Qt window, both
run on one private X desktop and observed from outside in the same way.

    bench_window.py PROGRAM BASELINE [--rounds N] [--idle-seconds S]

Start-up is the time from exec until the window manager has mapped the window and both label
texts can be read through AT-SPI, the median of N alternating starts of each, every look taken
2 ms after the last; beside it, how many starts of each were slow (over 1.4 times the bare
window's median), which a median alone would hide. Peak memory and
idle CPU come from one more start of each, side by side, with the accessibility bridge off as
on most desktops: the peak resident set (VmHWM) and the CPU time of all threads over S idle
seconds (VELMORIN_IDLE_SECONDS, default 60).
"""

import argparse
import glob
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/e2e"))
from desktop_session import DesktopSession, Timeout  # noqa: E402

SETTLE_SECONDS = 3  # after the window is up, before idle CPU is counted
LOOK_INTERVAL = 0.002  # between two looks at the window and its lines
SLOW = 1.4  # a start slower than this times the bare window's median is a slow one


def time_to_lines(session, argv):
    """Seconds from exec until the window is mapped and both lines are readable."""
    program = session.launch(argv)
    deadline = program.started + 60
    # Found as soon as it is there: a coarser look would round every start up to its step.
    program.accessible(60, LOOK_INTERVAL)
    while True:
        # Both checks each time round, so that whichever comes last decides.
        if program.lines() and program.windows():
            elapsed = time.monotonic() - program.started
            break
        if time.monotonic() > deadline:
            raise Timeout(f"{argv[0]}: no window with both lines within 60 s")
        time.sleep(LOOK_INTERVAL)
    program.press_button()
    if program.wait() != 0:
        raise RuntimeError(f"{argv[0]} ended with exit code {program.process.returncode}:\n"
                           f"{program.stderr()}")
    return elapsed


def cpu_seconds(pid):
    """CPU time of every thread of the process so far, from the scheduler's nanosecond count."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended just now
    return total / 1e9


def peak_resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmHWM for {pid}")


def idle_figures(session, argvs, idle_seconds):
    """(peak KiB, CPU %) for each program, all running side by side and idle."""
    quiet = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None, "QT_ACCESSIBILITY": None}
    programs = [session.launch(argv, quiet) for argv in argvs]
    for program in programs:
        program.wait_window(60)
    time.sleep(SETTLE_SECONDS)
    before = [(time.monotonic(), cpu_seconds(p.pid)) for p in programs]
    time.sleep(idle_seconds)
    figures = []
    for program, (started, cpu) in zip(programs, before):
        share = (cpu_seconds(program.pid) - cpu) / (time.monotonic() - started) * 100
        figures.append((peak_resident_kib(program.pid), share))
    for program in programs:
        program.windows()[0].request_close()
        program.wait()
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("baseline")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--idle-seconds", type=float,
                        default=float(os.environ.get("VELMORIN_IDLE_SECONDS", 60)))
    args = parser.parse_args()
    ours, bare = [os.path.abspath(p) for p in (args.program, args.baseline)]

    with DesktopSession() as session:
        # One start of each first, so that neither pays alone for a cold file cache.
        time_to_lines(session, [ours])
        time_to_lines(session, [bare])
        starts = {ours: [], bare: []}
        for round_ in range(args.rounds):
            for argv in ([ours, bare] if round_ % 2 == 0 else [bare, ours]):
                starts[argv].append(time_to_lines(session, [argv]))
        (our_peak, our_cpu), (bare_peak, bare_cpu) = idle_figures(
            session, [[ours], [bare]], args.idle_seconds)

    our_start, bare_start = (statistics.median(starts[p]) * 1000 for p in (ours, bare))
    ratio = our_start / bare_start
    print(f"Window benchmark: {os.path.basename(ours)} against the bare Qt window "
          f"({args.rounds} starts each, {args.idle_seconds:g} s idle)")
    print(f"{'':28}{'ours':>12}{'bare Qt':>12}{'ratio':>9}   goal")
    print(f"{'start-up to both lines':28}{our_start:>9.1f} ms{bare_start:>9.1f} ms"
          f"{ratio:>9.2f}   ratio <= 1.10 {'met' if ratio <= 1.10 else 'MISSED'}")
    slow = {p: sum(s * 1000 > SLOW * bare_start for s in starts[p]) for p in (ours, bare)}
    print(f"{f'slow starts (> {SLOW:g} x bare median)':28}{slow[ours]:>12}{slow[bare]:>12}"
          f"{'':>9}   at most bare + 1 {'met' if slow[ours] <= slow[bare] + 1 else 'MISSED'}")
    difference = (our_peak - bare_peak) / 1024
    print(f"{'peak memory (VmHWM)':28}{our_peak / 1024:>8.1f} MiB{bare_peak / 1024:>8.1f} MiB"
          f"{our_peak / bare_peak:>9.2f}   within 1 MiB ({difference:+.2f} MiB) "
          f"{'met' if difference <= 1 else 'MISSED'}")
    cpu_ratio = f"{our_cpu / bare_cpu:>9.2f}" if bare_cpu > 0 else f"{'-':>9}"
    print(f"{'idle CPU':28}{our_cpu:>10.3f} %{bare_cpu:>10.3f} %{cpu_ratio}"
          f"   under 0.05 % {'met' if our_cpu < 0.05 else 'MISSED'}")
    print(f"start-up, all starts (ms): ours {sorted(round(s * 1000, 1) for s in starts[ours])}")
    print(f"                           bare {sorted(round(s * 1000, 1) for s in starts[bare])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
