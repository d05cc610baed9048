#include "app/linux_start_up.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The program's start on Linux: the limits a window needs, and its line for each setting the
// toolkit set aside and each failure of the toolkit.
namespace velmorin::linux_start {
namespace {

using Cause = forms::SystemFailure::Cause;
using Driver = forms::SystemFailure::Driver;

// Each case of the limits sets one in a process of its own, as a shell's ulimit would before the
// program starts, and looks at what the program may use afterwards.
constexpr rlim_t kKiB = 1024;
constexpr rlim_t kMiB = 1024 * kKiB;

rlimit Limit(decltype(RLIMIT_NOFILE) resource) {
  rlimit limit{};
  getrlimit(resource, &limit);
  return limit;
}

// In the child: the limit set, then the verdict; exit code 0 when every check held.
template <class Check>
void InChild(decltype(RLIMIT_NOFILE) resource, rlim_t soft, rlim_t hard, Check check) {
  const rlimit limit{soft, hard};
  if (setrlimit(resource, &limit) != 0) std::_Exit(2);
  const std::optional<std::string> missing = SecureProcessLimits();
  const std::string failed = check(missing);
  if (!failed.empty()) std::fprintf(stderr, "%s\n", failed.c_str());
  std::_Exit(failed.empty() ? 0 : 1);
}

std::string Expect(bool held, const std::string& what) { return held ? "" : what; }

// Whether a process that sets this limit then reads it back. An emulator of another processor
// (qemu's user mode) keeps the stack and address-space limits for itself and ignores a program's
// setting of them, so that those cases cannot be tried there.
bool LimitHolds(decltype(RLIMIT_NOFILE) resource, rlim_t soft, rlim_t hard) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{soft, hard};
    const bool set = setrlimit(resource, &limit) == 0;
    const rlimit now = Limit(resource);
    std::_Exit(set && now.rlim_cur == soft && now.rlim_max == hard ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}
constexpr const char* kIgnored = "this system ignores a program's setting of the limit";

class ProcessLimits : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProcessLimits, ShortSoftDescriptorLimitsAreRaisedToTheUsualAmountWithinTheHardOne) {
  for (const rlim_t hard : {rlim_t{4096}, rlim_t{200}}) {
    EXPECT_EXIT(InChild(RLIMIT_NOFILE, 9, hard,
                        [hard](const std::optional<std::string>& missing) {
                          const rlimit now = Limit(RLIMIT_NOFILE);
                          return Expect(!missing && now.rlim_cur == std::min<rlim_t>(1024, hard) &&
                                            now.rlim_max == hard,
                                        "soft " + std::to_string(now.rlim_cur));
                        }),
                ::testing::ExitedWithCode(0), "")
        << "hard limit " << hard;
  }
}

TEST_F(ProcessLimits, AShortStackIsRaisedForTheMainThreadAndNewThreads) {
  if (!LimitHolds(RLIMIT_STACK, 64 * kKiB, RLIM_INFINITY)) GTEST_SKIP() << kIgnored;
  EXPECT_EXIT(InChild(RLIMIT_STACK, 64 * kKiB, RLIM_INFINITY,
                      [](const std::optional<std::string>& missing) {
                        pthread_attr_t attributes;
                        size_t stack = 0;
                        pthread_getattr_default_np(&attributes);
                        pthread_attr_getstacksize(&attributes, &stack);
                        pthread_attr_destroy(&attributes);
                        return Expect(!missing && Limit(RLIMIT_STACK).rlim_cur == 8 * kMiB &&
                                          stack == 8 * kMiB,
                                      "thread stack " + std::to_string(stack));
                      }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(ProcessLimits, AShortAddressSpaceIsRaisedToTheHardLimit) {
  if (!LimitHolds(RLIMIT_AS, 100 * kMiB, RLIM_INFINITY)) GTEST_SKIP() << kIgnored;
  EXPECT_EXIT(InChild(RLIMIT_AS, 100 * kMiB, RLIM_INFINITY,
                      [](const std::optional<std::string>& missing) {
                        return Expect(!missing && Limit(RLIMIT_AS).rlim_cur == RLIM_INFINITY,
                                      "not raised");
                      }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(ProcessLimits, AHardLimitBelowTheNeedIsNamedInOneLine) {
  struct Case {
    decltype(RLIMIT_NOFILE) resource;
    rlim_t limit;
    const char* line;
  };
  std::string ignored;
  for (const Case& c : {
           Case{RLIMIT_NOFILE, 8,
                "not enough file descriptors: the window needs 32, the hard limit allows 8 "
                "(ulimit -Hn)"},
           Case{RLIMIT_STACK, 64 * kKiB,
                "not enough stack: the window needs 256 KiB, the hard limit allows 64 KiB "
                "(ulimit -Hs)"},
       }) {
    if (!LimitHolds(c.resource, c.limit, c.limit)) {
      ignored += std::string(ignored.empty() ? "" : "; ") + c.line;
      continue;
    }
    EXPECT_EXIT(InChild(c.resource, c.limit, c.limit,
                        [&c](const std::optional<std::string>& missing) {
                          return Expect(missing == c.line, missing.value_or("nothing missing"));
                        }),
                ::testing::ExitedWithCode(0), "")
        << c.line;
  }
  if (!ignored.empty()) GTEST_SKIP() << kIgnored << ", not tried: " << ignored;
}

TEST_F(ProcessLimits, EnoughIsLeftAsItIs) {
  EXPECT_EXIT(InChild(RLIMIT_NOFILE, 40, 4096,
                      [](const std::optional<std::string>& missing) {
                        return Expect(!missing && Limit(RLIMIT_NOFILE).rlim_cur == 40, "changed");
                      }),
              ::testing::ExitedWithCode(0), "");
}

TEST(IgnoredLineTest, NamesTheSettingAndItsValueAsOneShortLine) {
  struct Case {
    forms::IgnoredSetting setting;
    std::string line;
  };
  for (const Case& c : {
           Case{{"QT_SCALE_FACTOR", "-1"},
                "ignoring QT_SCALE_FACTOR=-1: not a positive finite number"},
           Case{{"QT_FONT_DPI", "9\n6"}, "ignoring QT_FONT_DPI=9?6: not a positive finite number"},
           Case{{"QT_SCALE_FACTOR", std::string(100000, '-')},
                "ignoring QT_SCALE_FACTOR=" + std::string(40, '-') +
                    "...: not a positive finite number"},
       }) {
    EXPECT_EQ(IgnoredLine(c.setting), c.line);
  }
}

TEST(OneLineTest, ControlCharactersBecomeMarksAndALongTextIsCutAtACharactersStart) {
  struct Case {
    std::string text;
    std::size_t longest;
    std::string line;
  };
  for (const Case& c : {
           Case{"plain", 80, "plain"},
           Case{"a\nb\tc\x7F", 80, "a?b?c?"},
           Case{std::string(81, 'x'), 80, std::string(80, 'x') + "..."},
           Case{"ab\xC3\xA9"
                "cd",
                3, "ab..."},  // not inside the two bytes of an e acute
           Case{"ab\xC3\xA9"
                "cd",
                4, "ab\xC3\xA9..."},
       }) {
    EXPECT_EQ(OneLine(c.text, c.longest), c.line) << c.text;
  }
}

TEST(FailureLineTest, EachFailureOfTheToolkitHasItsLine) {
  struct Case {
    forms::SystemFailure failure;
    std::string line;
  };
  for (const Case& c : {
           Case{{Cause::NoDisplay, "", ""}, "cannot open a display to show the window on"},
           Case{{Cause::InvalidDisplayName, "nowhere", ""},
                "cannot show the window: DISPLAY=\"nowhere\" names no X display"},
           Case{{Cause::NoSuchScreen, ":0.7", ""},
                "cannot show the window: the X display \":0.7\" has no such screen"},
           Case{{Cause::DisplayUnreachable, ":1005", ""},
                "cannot show the window: the X server of display \":1005\" cannot be reached"},
           Case{{Cause::DisplayRefused, ":5", "Authorization required, but no\tprotocol"},
                "cannot show the window: the X server of display \":5\" refused the connection: "
                "Authorization required, but no?protocol"},
           Case{{Cause::DisplayUnsupported, ":5", ""},
                "cannot show the window: the X server of display \":5\" lacks an X extension "
                "that Qt needs"},
           Case{{Cause::OutOfMemory, ":5", ""},
                "cannot show the window: not enough memory to connect to the X display \":5\""},
           Case{{Cause::DisplayUnusable, ":5", ""},
                "cannot show the window: Qt could not start on the X display \":5\""},
           Case{{Cause::DriverMissing, "", "wayland", Driver::ToolkitAddOn},
                "cannot show the window on Wayland: Qt's platform plugin \"wayland\" is not "
                "installed (package qt6-wayland)"},
           Case{{Cause::DriverMissing, "", "xcb", Driver::Toolkit},
                "cannot show the window: Qt's platform plugin \"xcb\" is not installed (package "
                "libqt6gui6)"},
           Case{{Cause::DriverMissing, "", "nosuch", Driver::Unknown},
                "cannot show the window: Qt's platform plugin \"nosuch\" is not installed"},
           Case{{Cause::DriverMissing, "", std::string(50, 'p'), Driver::Unknown},
                "cannot show the window: Qt's platform plugin \"" + std::string(40, 'p') +
                    "...\" is not installed"},
           Case{{Cause::DriverFailed, "", "eglfs"},
                "cannot show the window: Qt's platform plugin \"eglfs\" could not start"},
           Case{{Cause::DriverFailed, "", ""},
                "cannot show the window: no Qt platform plugin could start"},
           Case{{Cause::ConnectionLost, ":5\n", ""},
                "lost the connection to the X server of display \":5?\""},
       }) {
    EXPECT_EQ(FailureLine(c.failure), c.line);
  }
}

}  // namespace
}  // namespace velmorin::linux_start
