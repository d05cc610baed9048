#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "forms/qt/process_limits.h"

// Each case sets a limit in a process of its own, as a shell's ulimit would before the program
// starts, and looks at what the program may use afterwards.
namespace velmorin::forms::qt {
namespace {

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
  for (const Case& c : {
           Case{RLIMIT_NOFILE, 8,
                "not enough file descriptors: the window needs 32, the hard limit allows 8 "
                "(ulimit -Hn)"},
           Case{RLIMIT_STACK, 64 * kKiB,
                "not enough stack: the window needs 256 KiB, the hard limit allows 64 KiB "
                "(ulimit -Hs)"},
       }) {
    EXPECT_EXIT(InChild(c.resource, c.limit, c.limit,
                        [&c](const std::optional<std::string>& missing) {
                          return Expect(missing == c.line, missing.value_or("nothing missing"));
                        }),
                ::testing::ExitedWithCode(0), "")
        << c.line;
  }
}

TEST_F(ProcessLimits, EnoughIsLeftAsItIs) {
  EXPECT_EXIT(InChild(RLIMIT_NOFILE, 40, 4096,
                      [](const std::optional<std::string>& missing) {
                        return Expect(!missing && Limit(RLIMIT_NOFILE).rlim_cur == 40, "changed");
                      }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmorin::forms::qt
