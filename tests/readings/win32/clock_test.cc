#include <windows.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "readings/readings.h"
#include "readings/win32/file_time.h"

namespace velmorin::readings {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

FILETIME Steps(unsigned long long steps) {
  return {static_cast<DWORD>(steps & 0xFFFFFFFFu), static_cast<DWORD>(steps >> 32)};
}

unsigned long long Steps(FILETIME time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

struct FileTimeCase {
  unsigned long long steps;  // 100-ns steps since 1601
  uptime::Instant instant;
};

TEST(FileTime, ConvertsToAndFromTheProgramsInstants) {
  const FileTimeCase cases[] = {
      {0, sys_days{1601y / 1 / 1}},
      {116444736000000000ull, sys_days{1970y / 1 / 1}},
      {133789032054560000ull, sys_days{2024y / 12 / 17} + 10h + 5456ms},
      // A low word with its top bit set: the two halves must be put together unsigned.
      {0x01DB5070FFFFFFF0ull, sys_days{2024y / 12 / 17} + 10h + 46min + 59s + 908ms},
  };
  for (const FileTimeCase& c : cases) {
    SCOPED_TRACE(c.steps);
    const uptime::Instant instant = win32::FromFileTime(Steps(c.steps));
    EXPECT_EQ(instant, c.instant);
    const std::optional<FILETIME> back = win32::ToFileTime(c.instant);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(Steps(*back), c.steps / 10000 * 10000);
  }
}

TEST(FileTime, DropsTheStepsBelowAMillisecond) {
  EXPECT_EQ(win32::FromFileTime(Steps(9999)), sys_days{1601y / 1 / 1});
  EXPECT_EQ(win32::FromFileTime(Steps(10000)), sys_days{1601y / 1 / 1} + 1ms);
}

TEST(FileTime, HasNoValueBefore1601) {
  EXPECT_FALSE(win32::ToFileTime(sys_days{1601y / 1 / 1} - 1ms).has_value());
}

TEST(FileTime, ReadsALocalSystemTimeToTheMillisecond) {
  SYSTEMTIME time{};
  time.wYear = 2024;
  time.wMonth = 2;
  time.wDay = 29;
  time.wDayOfWeek = 4;
  time.wHour = 23;
  time.wMinute = 59;
  time.wSecond = 58;
  time.wMilliseconds = 999;
  EXPECT_EQ(win32::FromLocalSystemTime(time),
            local_days{2024y / 2 / 29} + 23h + 59min + 58s + 999ms);
}

TEST(Clock, NowAgreesWithTheStandardLibrarysClock) {
  const auto standard = time_point_cast<milliseconds>(system_clock::now());
  EXPECT_LT(abs(Now() - standard), 1s);
}

// The start instant derived from the two clocks stays put while time passes: a tick count in the
// wrong unit, or one that stood still, would move it.
TEST(Clock, TheStartInstantStaysPutWhileTimePasses) {
  const uptime::Instant first = uptime::StartInstant(SinceStart(), Now());
  std::this_thread::sleep_for(1200ms);
  const uptime::Instant second = uptime::StartInstant(SinceStart(), Now());
  EXPECT_LT(abs(second - first), 100ms);
  EXPECT_GT(SinceStart(), 1200ms);
}

}  // namespace
}  // namespace velmorin::readings
