#!/usr/bin/python3
"""How every part of the test command reports its checks, so that one run shows them all.

A part reports into the file that VELMORIN_RESULTS names, one line per check:

    OUTCOME<TAB>NAME<TAB>DETAIL

OUTCOME is passed, failed or skipped; DETAIL says why a check failed or was skipped. A part joins
in one of three ways:
- a Python unittest suite calls main() below: each test is one check;
- CTest's tests are read from its JUnit file: `report.py ctest FILE [RERUN]`;
- a command that writes nothing there is one check, by its exit code: 0 passed, SKIPPED (77)
  skipped with its last line of output as the reason, anything else failed.

    report.py ctest JUNIT_FILE [RERUN]     CTest's results into VELMORIN_RESULTS
    report.py record OUTCOME NAME [DETAIL] one check into VELMORIN_RESULTS
    report.py close FILE PART STATUS LOG   after a part ended with STATUS: its one check by exit
                                           code where it recorded none, or a failed one where it
                                           failed after checks that passed; prints its counts
    report.py merge DIR                    the checks of another run of the test command (its
                                           build/test-results) into VELMORIN_RESULTS, each
                                           named after its part there
    report.py summary DIR [PART...]        each part's counts, what failed or skipped, and the
                                           line "N passed, N failed, N skipped"; exits 1 when
                                           anything failed
"""

import argparse
import os
import sys
import unittest
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree

SKIPPED = 77
OUTCOMES = ("passed", "failed", "skipped")


def record(outcome, name, detail=""):
    """Appends one check to VELMORIN_RESULTS, if set; the detail on one line."""
    path = os.environ.get("VELMORIN_RESULTS")
    if path:
        _append(path, outcome, name, detail)


def _append(path, outcome, name, detail):
    if outcome not in OUTCOMES:
        raise ValueError(f"unknown outcome {outcome!r}")
    line = "\t".join((outcome, " ".join(name.split()), " ".join(str(detail).split())))
    # One write of a whole line with O_APPEND: checks recorded side by side do not interleave.
    fd = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
    try:
        os.write(fd, (line + "\n").encode())
    finally:
        os.close(fd)


def read(path):
    """The checks of a results file as (outcome, name, detail); a line of another form is itself
    a failed check, so that a part that garbles its report does not pass."""
    checks = []
    try:
        with open(path, errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return checks
    for line in lines:
        fields = line.split("\t")
        if len(fields) == 3 and fields[0] in OUTCOMES and fields[1]:
            checks.append(tuple(fields))
        elif line.strip():
            checks.append(("failed", "report", f"unreadable line: {line!r}"))
    return checks


def _skip_reason(out):
    """GoogleTest's own message for a skip (the line after "FILE:LINE: Skipped"), where it gave
    one; otherwise the last line of output."""
    for line, after in zip(out, out[1:]):
        if line.endswith(": Skipped") and after.strip():
            return after.strip()
    return out[-1] if out else ""


def from_junit(path, rerun=""):
    """CTest's tests as checks. CTest counts a test not run for a failed fixture as failed, and
    so do these; a skipped test's reason is GoogleTest's message, or its last line of output."""
    checks = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        out = (case.findtext("system-out") or "").strip().splitlines()
        last = _skip_reason(out)
        skipped = case.find("skipped")
        if status == "run":
            checks.append(("passed", name, ""))
        elif status == "notrun" and skipped is not None and \
                skipped.get("message", "").startswith("SKIP_"):
            checks.append(("skipped", name, last or skipped.get("message")))
        elif status == "disabled":
            checks.append(("skipped", name, "disabled"))
        else:
            why = skipped.get("message") if skipped is not None else last or "failed"
            checks.append(("failed", name, why + (f" (alone: {rerun} -R '^{name}$')"
                                                  if rerun else "")))
    return checks


def close(path, part, status, log):
    """What the test command records once the part `part`, which reported into `path`, ended
    with exit code `status`, its output in `log`: a part that reported nothing is one check, by
    its exit code; one that failed after reporting only checks that passed has failed too.
    Returns the part's counts."""
    checks = read(path)
    if not checks:
        if status == 0:
            checks = [("passed", part, "")]
        elif status == SKIPPED:
            with open(log, errors="replace") as f:
                last = (f.read().strip().splitlines() or [""])[-1]
            checks = [("skipped", part, last.removeprefix("skipped: "))]
        else:
            checks = [("failed", part, f"exit code {status} ({log})")]
        _append(path, *checks[0])
    elif status not in (0, SKIPPED) and not any(c[0] == "failed" for c in checks):
        checks.append(("failed", part, f"exit code {status} after its checks ({log})"))
        _append(path, *checks[-1])
    return count(checks)


def parts_of(directory):
    """The parts of a run of the test command, in the order it started them."""
    try:
        with open(os.path.join(directory, "parts")) as f:
            return f.read().split()
    except FileNotFoundError:
        return []


def count(checks):
    return {outcome: sum(1 for c in checks if c[0] == outcome) for outcome in OUTCOMES}


def counts_line(counts):
    return ", ".join(f"{counts[outcome]} {outcome}" for outcome in OUTCOMES)


def summary(directory, parts, out=sys.stdout):
    """Prints each part's counts, then its failed checks, each by name, and its skipped ones,
    by reason; then the total. Returns whether nothing failed."""
    total = dict.fromkeys(OUTCOMES, 0)
    out.write("== Summary\n")
    for part in parts:
        path = os.path.join(directory, part)
        checks = read(path) or [("failed", part, "reported no check")]
        counts = count(checks)
        out.write(f"{part}: {counts_line(counts)}\n")
        reasons = {}
        for outcome, name, detail in checks:
            if outcome == "failed":
                out.write(f"  failed {name}{': ' + detail if detail else ''}\n")
            elif outcome == "skipped":
                reasons.setdefault(detail, []).append(name)
        for reason, names in reasons.items():
            what = names[0] if len(names) == 1 else f"{len(names)} checks (each in {path})"
            out.write(f"  skipped {what}{': ' + reason if reason else ''}\n")
        for outcome in OUTCOMES:
            total[outcome] += counts[outcome]
    out.write(counts_line(total) + "\n")
    return total["failed"] == 0


class _Result(unittest.TextTestResult):
    """Records each test as one check when it ends: failed when it or any of its subtests
    failed, naming them."""

    def startTest(self, test):
        super().startTest(test)
        self._problems = []
        self._skipped = None

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._problems.append(_first_line(err))

    def addError(self, test, err):
        super().addError(test, err)
        self._problems.append(_first_line(err))

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._problems.append(f"{subtest._subDescription().strip('[]()')}: "
                                  f"{_first_line(err)}")

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        self._skipped = reason

    def stopTest(self, test):
        super().stopTest(test)
        name = test.id().removeprefix("__main__.")
        if self._problems:
            record("failed", name, "; ".join(self._problems))
        elif self._skipped is not None:
            record("skipped", name, self._skipped)
        else:
            record("passed", name)


def _first_line(err):
    kind, value, _ = err
    text = str(value).strip().splitlines()
    return f"{kind.__name__}: {text[0]}" if text else kind.__name__


def main(parser=None):
    """Runs the calling script's tests, or those named after its own arguments (`parser`, an
    argparse.ArgumentParser, reads those), each one recorded as a check. Returns the parsed
    arguments to the suite through `parameters` before the tests run; exits 0 when all passed,
    SKIPPED when all were skipped, 1 otherwise."""
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("tests", nargs="*", metavar="TEST",
                        help="tests to run (Class or Class.test_name), all by default")
    arguments = parser.parse_args()
    main.parameters = arguments
    module = sys.modules["__main__"]
    loader = unittest.defaultTestLoader
    suite = (loader.loadTestsFromNames(arguments.tests, module) if arguments.tests
             else loader.loadTestsFromModule(module))
    result = unittest.TextTestRunner(verbosity=2, resultclass=_Result,
                                     stream=sys.stdout).run(suite)
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(SKIPPED if result.testsRun and len(result.skipped) == result.testsRun else 0)


main.parameters = argparse.Namespace()


def _command_line():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    ctest = commands.add_parser("ctest")
    ctest.add_argument("junit")
    ctest.add_argument("rerun", nargs="?", default="")
    one = commands.add_parser("record")
    one.add_argument("outcome", choices=OUTCOMES)
    one.add_argument("name")
    one.add_argument("detail", nargs="?", default="")
    closed = commands.add_parser("close")
    closed.add_argument("file")
    closed.add_argument("part")
    closed.add_argument("status", type=int)
    closed.add_argument("log")
    merged = commands.add_parser("merge")
    merged.add_argument("directory")
    summed = commands.add_parser("summary")
    summed.add_argument("directory")
    summed.add_argument("parts", nargs="*", help="in this order; those of DIR/parts unless given")
    args = parser.parse_args()
    if args.command == "ctest":
        for check in from_junit(args.junit, args.rerun):
            record(*check)
        return 0
    if args.command == "record":
        record(args.outcome, args.name, args.detail)
        print(f"{args.outcome} {args.name}{': ' + args.detail if args.detail else ''}")
        return 0
    if args.command == "close":
        print(counts_line(close(args.file, args.part, args.status, args.log)))
        return 0
    if args.command == "merge":
        for part in parts_of(args.directory):
            for outcome, name, detail in read(os.path.join(args.directory, part)) or \
                    [("failed", "report", "no check reported")]:
                record(outcome, f"{part}: {name}", detail)
        return 0
    return 0 if summary(args.directory, args.parts or parts_of(args.directory)) else 1


if __name__ == "__main__":
    sys.exit(_command_line())
