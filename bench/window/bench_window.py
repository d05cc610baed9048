#!/usr/bin/python3
"""Start-up, peak memory and what an idle window costs, for the program's window beside the bare
Qt window, both run on one private X desktop with openbox and observed from outside in the same
way: once as openbox alone has them, once with XDG_CURRENT_DESKTOP=GNOME, where Qt loads its GTK 3
theme.

    bench_window.py PROGRAM BASELINE [--rounds N] [--idle-seconds S]

Start-up is the time from exec until the window manager has mapped the window and both label
texts can be read through AT-SPI, the median of N alternating starts of each, every look taken
2 ms after the last; beside it, how many starts of each were slow (over 1.4 times the bare
window's median), which a median alone would hide. The idle figures come from one more start of
each, side by side, with the accessibility bridge off as on most desktops, over S idle seconds
(VELMORIN_IDLE_SECONDS, default 60): the peak resident set (VmHWM), and summed over all threads
and per second, the CPU time, the wake-ups and the preemptions (the scheduler's counts of their
voluntary and nonvoluntary context switches) and the bytes written (to the X server, mostly).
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

SETTLE_SECONDS = 3  # after the window is up, before the idle figures are counted
LOOK_INTERVAL = 0.002  # between two looks at the window and its lines
SLOW = 1.4  # a start slower than this times the bare window's median is a slow one
# Each desktop the figures are taken on: its name, and what it adds to the programs' environment.
DESKTOPS = [("openbox", {}), ("GNOME", {"XDG_CURRENT_DESKTOP": "GNOME"})]
GTK_THEME = "libqgtk3.so"


def qt_application(session, program, deadline):
    """The program's application on the AT-SPI bus, looked for every LOOK_INTERVAL: found as soon
    as it is there, since a coarser look would round every start up to its step. With its GTK 3
    theme, Qt starts GTK, which registers the process too, as an application without windows:
    the program's is the one with them."""
    atspi = session.atspi
    while time.monotonic() < deadline:
        atspi.pump()
        desktop = atspi.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == program.pid and \
                        app.get_child_count() > 0:
                    app.set_cache_mask(atspi.Atspi.Cache.NONE)
                    return app
            except atspi.Error:  # an application that is just going away
                continue
        if not program.running():
            raise RuntimeError(f"{program.process.args[0]} ended at start:\n{program.stderr()}")
        time.sleep(LOOK_INTERVAL)
    raise Timeout(f"{program.process.args[0]}: not on the accessibility bus within 60 s")


def time_to_lines(session, argv, env):
    """Seconds from exec until the window is mapped and both lines are readable."""
    program = session.launch(argv, env)
    deadline = program.started + 60
    # What Program.accessible() would keep: the first application of the process, GTK's there.
    program._accessible = qt_application(session, program, deadline)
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


def threads_sum(pid, read):
    """read(task directory) summed over every thread of the process; a thread that ends meanwhile
    counts nothing."""
    total = 0
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            total += read(task)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def cpu_ns(task):
    """The scheduler's count of a thread's CPU time."""
    with open(f"{task}/schedstat") as f:
        return int(f.read().split()[0])


def switches(task, kind):
    """The scheduler's count of the times it took the thread off the processor, of one kind:
    "voluntary" when the thread waited for something, each wait ending in a wake-up, and
    "nonvoluntary" when another took the processor from it, which says how busy the machine is."""
    with open(f"{task}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith(f"{kind}_ctxt_switches:"))


def bytes_written(pid):
    with open(f"/proc/{pid}/io") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("wchar:"))


def peak_resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmHWM for {pid}")


def maps(pid, library):
    with open(f"/proc/{pid}/maps") as f:
        return any(line.rstrip().endswith("/" + library) for line in f)


def idle_figures(session, argvs, env, idle_seconds):
    """For each program, all running side by side and idle: peak KiB, CPU %, wake-ups a second,
    bytes written a second, and whether Qt's GTK 3 theme is loaded."""
    quiet = {**env, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None, "QT_ACCESSIBILITY": None}
    programs = [session.launch(argv, quiet) for argv in argvs]
    for program in programs:
        program.wait_window(60)
    time.sleep(SETTLE_SECONDS)

    def counts(pid):
        return (time.monotonic(), threads_sum(pid, cpu_ns),
                threads_sum(pid, lambda task: switches(task, "voluntary")),
                threads_sum(pid, lambda task: switches(task, "nonvoluntary")), bytes_written(pid))

    before = [counts(p.pid) for p in programs]
    time.sleep(idle_seconds)
    figures = []
    for program, start in zip(programs, before):
        end = counts(program.pid)
        seconds = end[0] - start[0]
        figures.append({"peak": peak_resident_kib(program.pid),
                        "cpu": (end[1] - start[1]) / 1e9 / seconds * 100,
                        "wakeups": (end[2] - start[2]) / seconds,
                        "preempted": (end[3] - start[3]) / seconds,
                        "written": (end[4] - start[4]) / seconds,
                        "theme": maps(program.pid, GTK_THEME)})
    for program in programs:
        program.windows()[0].request_close()
        program.wait()
    return figures


def measure(session, ours, bare, env, rounds, idle_seconds):
    # One start of each first, so that neither pays alone for a cold file cache.
    time_to_lines(session, [ours], env)
    time_to_lines(session, [bare], env)
    starts = {ours: [], bare: []}
    for round_ in range(rounds):
        for argv in ([ours, bare] if round_ % 2 == 0 else [bare, ours]):
            starts[argv].append(time_to_lines(session, [argv], env))
    idle = dict(zip((ours, bare), idle_figures(session, [[ours], [bare]], env, idle_seconds)))
    return starts, idle


def ratio(a, b):
    return f"{a / b:>9.2f}" if b > 0 else f"{'-':>9}"


def report(name, ours, bare, starts, idle):
    our_start, bare_start = (statistics.median(starts[p]) * 1000 for p in (ours, bare))
    start_ratio = our_start / bare_start
    themed = [idle[p]["theme"] for p in (ours, bare)]
    theme = ("" if name == "openbox" else
             " (Qt's GTK 3 theme loaded)" if all(themed) else
             f" (Qt's GTK 3 theme NOT loaded: ours {themed[0]}, bare {themed[1]})")
    print(f"{name}{theme}")
    # The start-up goal is the desktop without a theme's own start, which costs both alike.
    goal = 0.90 if name == "openbox" else 1.00
    print(f"  {'start-up to both lines':32}{our_start:>9.1f} ms{bare_start:>9.1f} ms"
          f"{start_ratio:>9.2f}   ratio <= {goal:.2f} {'met' if start_ratio <= goal else 'MISSED'}")
    slow = {p: sum(s * 1000 > SLOW * bare_start for s in starts[p]) for p in (ours, bare)}
    print(f"  {f'slow starts (> {SLOW:g} x bare median)':32}{slow[ours]:>12}{slow[bare]:>12}"
          f"{'':>9}   none {'met' if slow[ours] == 0 else 'MISSED'}")
    our_peak, bare_peak = idle[ours]["peak"], idle[bare]["peak"]
    difference = (our_peak - bare_peak) / 1024
    print(f"  {'peak memory (VmHWM)':32}{our_peak / 1024:>8.1f} MiB{bare_peak / 1024:>8.1f} MiB"
          f"{ratio(our_peak, bare_peak)}   within 1 MiB ({difference:+.2f} MiB) "
          f"{'met' if difference <= 1 else 'MISSED'}")
    our_cpu, bare_cpu = idle[ours]["cpu"], idle[bare]["cpu"]
    print(f"  {'idle CPU':32}{our_cpu:>10.3f} %{bare_cpu:>10.3f} %{ratio(our_cpu, bare_cpu)}"
          f"   under 0.05 % {'met' if our_cpu < 0.05 else 'MISSED'}")
    our_wakeups, bare_wakeups = idle[ours]["wakeups"], idle[bare]["wakeups"]
    print(f"  {'idle wake-ups, all threads':32}{our_wakeups:>9.2f} /s{bare_wakeups:>9.2f} /s"
          f"{ratio(our_wakeups, bare_wakeups)}   one a second (<= 1.05 /s) "
          f"{'met' if our_wakeups <= 1.05 else 'MISSED'}")
    our_preempted, bare_preempted = idle[ours]["preempted"], idle[bare]["preempted"]
    print(f"  {'idle preemptions, all threads':32}{our_preempted:>9.2f} /s{bare_preempted:>9.2f} /s"
          f"{ratio(our_preempted, bare_preempted)}   (the machine's load)")
    our_written, bare_written = idle[ours]["written"], idle[bare]["written"]
    print(f"  {'idle bytes written':32}{our_written / 1024:>7.1f} KiB/s"
          f"{bare_written / 1024:>7.1f} KiB/s{ratio(our_written, bare_written)}")
    for label, program in (("ours", ours), ("bare", bare)):
        values = sorted(round(s * 1000, 1) for s in starts[program])
        print(f"  start-up, all starts (ms), {label}: {values}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("baseline")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--idle-seconds", type=float,
                        default=float(os.environ.get("VELMORIN_IDLE_SECONDS", 60)))
    args = parser.parse_args()
    ours, bare = [os.path.abspath(p) for p in (args.program, args.baseline)]

    results = []
    with DesktopSession() as session:
        for name, env in DESKTOPS:
            results.append((name, *measure(session, ours, bare, env, args.rounds,
                                           args.idle_seconds)))

    print(f"Window benchmark: {os.path.basename(ours)} against the bare Qt window "
          f"({args.rounds} starts each, {args.idle_seconds:g} s idle)")
    print(f"  {'':32}{'ours':>12}{'bare Qt':>12}{'ratio':>9}   goal")
    for name, starts, idle in results:
        report(name, ours, bare, starts, idle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
