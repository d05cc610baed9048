#!/usr/bin/python3
"""How the test command counts checks (report.py): from a real CTest run, from a unittest suite,
from a part's exit code, and in the summary that ends the command."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import report  # noqa: E402

CTEST_PROJECT = """\
cmake_minimum_required(VERSION 3.25)
project(counted NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
add_test(NAME skips COMMAND sh -c "echo 'no time namespace: Operation not permitted'; exit 77")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME gtest_skips COMMAND sh -c "echo 'x.cc:79: Skipped'; echo 'Wine 8.0 has no UI Automation'; \\
echo '[  SKIPPED ] 1 test, listed below:'; echo '[  SKIPPED ] Suite.Case'")
set_tests_properties(gtest_skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
add_test(NAME setup_fails COMMAND false)
set_tests_properties(setup_fails PROPERTIES FIXTURES_SETUP prepared)
add_test(NAME needs_setup COMMAND true)
set_tests_properties(needs_setup PROPERTIES FIXTURES_REQUIRED prepared)
add_test(NAME disabled COMMAND true)
set_tests_properties(disabled PROPERTIES DISABLED ON)
"""

SUITE = """\
import os, sys, unittest
sys.dont_write_bytecode = True
sys.path.insert(0, {here!r})
import report

class Checks(unittest.TestCase):
    def test_passes(self):
        pass

    def test_fails(self):
        self.assertEqual(1, 2)

    def test_raises(self):
        raise OSError("no such file")

    def test_skips(self):
        self.skipTest("needs root")

    def test_one_case_of_a_table_fails(self):
        for size in (16, 32):
            with self.subTest(size=size):
                self.assertNotEqual(size, 32)

if __name__ == "__main__":
    report.main()
"""


class Directory(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velmorin-report-test-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.dir])

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)
        return self.path(name)


class CTestTest(Directory):

    def test_each_outcome_of_a_ctest_run(self):
        self.write("CMakeLists.txt", CTEST_PROJECT)
        build = self.path("build")
        subprocess.run(["cmake", "-S", self.dir, "-B", build], check=True, capture_output=True)
        junit = self.path("results.xml")
        subprocess.run(["ctest", "--test-dir", build, "--output-junit", junit],
                       capture_output=True)
        checks = {name: (outcome, detail)
                  for outcome, name, detail in report.from_junit(junit, "ctest --preset x")}
        self.assertEqual({name: outcome for name, (outcome, _) in checks.items()},
                         {"passes": "passed", "fails": "failed", "skips": "skipped",
                          "gtest_skips": "skipped",
                          "setup_fails": "failed", "needs_setup": "failed",
                          "disabled": "skipped"})
        # A skip says the test's own reason; a failure how to run that test alone.
        self.assertEqual(checks["skips"][1], "no time namespace: Operation not permitted")
        self.assertEqual(checks["gtest_skips"][1], "Wine 8.0 has no UI Automation")
        self.assertIn("alone: ctest --preset x -R '^fails$'", checks["fails"][1])
        self.assertIn("Fixture dependency failed", checks["needs_setup"][1])


class SuiteTest(Directory):

    def run_suite(self, text):
        results = self.path("checks")
        script = self.write("suite.py", text)
        status = subprocess.run([sys.executable, script], capture_output=True,
                                env={**os.environ, "VELMORIN_RESULTS": results}).returncode
        return status, {name: (outcome, detail) for outcome, name, detail in report.read(results)}

    def test_each_test_is_one_check_with_why_it_failed_or_skipped(self):
        status, checks = self.run_suite(SUITE.format(here=HERE))
        self.assertEqual(status, 1)
        self.assertEqual({name: outcome for name, (outcome, _) in checks.items()},
                         {"Checks.test_passes": "passed", "Checks.test_fails": "failed",
                          "Checks.test_raises": "failed", "Checks.test_skips": "skipped",
                          "Checks.test_one_case_of_a_table_fails": "failed"})
        self.assertEqual(checks["Checks.test_skips"][1], "needs root")
        self.assertIn("OSError: no such file", checks["Checks.test_raises"][1])
        self.assertIn("size=32", checks["Checks.test_one_case_of_a_table_fails"][1])
        self.assertNotIn("size=16", checks["Checks.test_one_case_of_a_table_fails"][1])

    def test_exit_code_says_passed_or_all_skipped(self):
        cases = [("test_passes", 0), ("test_skips", report.SKIPPED)]
        for kept, status in cases:
            with self.subTest(kept):
                # Only that test and the skipping one stay in the suite.
                text = SUITE.format(here=HERE)
                for name in ("test_fails", "test_raises", "test_one_case_of_a_table_fails",
                             "test_passes"):
                    if name != kept:
                        text = text.replace(f"def {name}(", f"def _{name}(")
                got, checks = self.run_suite(text)
                self.assertEqual(got, status, checks)


class PartTest(Directory):

    def test_a_part_is_counted_by_its_exit_code_where_it_reported_nothing_of_its_own(self):
        cases = [
            # what it reported, its exit code, the checks it then has
            ("", 0, [("passed", "part", "")]),
            ("", 77, [("skipped", "part", "no root")]),
            ("", 2, [("failed", "part", "exit code 2 (LOG)")]),
            ("passed\ta\t\n", 1,
             [("passed", "a", ""), ("failed", "part", "exit code 1 after its checks (LOG)")]),
            ("failed\ta\twrong\n", 1, [("failed", "a", "wrong")]),
            ("skipped\ta\tno root\n", 77, [("skipped", "a", "no root")]),
        ]
        log = self.write("log", "building\nskipped: no root\n")
        for reported, status, checks in cases:
            with self.subTest(reported=reported, status=status):
                path = self.write("checks", reported)
                report.close(path, "part", status, log)
                self.assertEqual(report.read(path),
                                 [tuple(f.replace("LOG", log) for f in c) for c in checks])


class SummaryTest(Directory):

    def test_counts_per_part_and_in_all_with_what_failed_and_why_skipped(self):
        self.write("linux", "passed\ta\t\npassed\tb\t\nskipped\tc\tno time namespace\n"
                            "skipped\td\tno time namespace\n")
        self.write("windows", "passed\te\t\nfailed\tf\tExit code 1\n")
        self.write("garbled", "passed a\n")
        printed = self.path("printed")
        with open(printed, "w") as out:
            passed = report.summary(self.dir, ["linux", "windows", "garbled", "absent"], out)
        with open(printed) as f:
            lines = f.read().splitlines()
        self.assertFalse(passed)
        self.assertEqual(lines[-1], "3 passed, 3 failed, 2 skipped")
        self.assertIn("linux: 2 passed, 0 failed, 2 skipped", lines)
        self.assertIn(f"  skipped 2 checks (each in {self.path('linux')}): no time namespace",
                      lines)
        self.assertIn("  failed f: Exit code 1", lines)
        self.assertIn("  failed report: unreadable line: 'passed a'", lines)
        self.assertIn("  failed absent: reported no check", lines)

    def test_nothing_failed_passes(self):
        self.write("linux", "passed\ta\t\nskipped\tb\tno root\n")
        with open(self.path("printed"), "w") as out:
            self.assertTrue(report.summary(self.dir, ["linux"], out))

    def test_another_runs_checks_are_merged_under_their_parts(self):
        other = self.path("other")
        os.mkdir(other)
        self.write("other/parts", "linux\nlayout\n")
        self.write("other/linux", "passed\ta\t\n")
        merged = self.path("merged")
        subprocess.run([os.path.join(HERE, "report.py"), "merge", other], check=True,
                       env={**os.environ, "VELMORIN_RESULTS": merged}, capture_output=True)
        self.assertEqual(report.read(merged),
                         [("passed", "linux: a", ""),
                          ("failed", "layout: report", "no check reported")])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
