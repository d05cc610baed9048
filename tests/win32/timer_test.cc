#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/win32/program.h"

// The running-time line of the real program, read as often as a watching user could tell it
// change: windows opened at ten moments of a second of the tick count, each read every 80 ms for
// 9 s, never jump over a second. CTest runs it also with the clocks moved ahead by x.499 s and
// x.999 s (a time namespace around a fresh wineserver, where Wine takes its tick count from).
namespace velmorin::driver {
namespace {

using namespace std::chrono_literals;

constexpr int kWindows = 10;
constexpr auto kReadEvery = 80ms;
constexpr auto kReadFor = 9s;

// Waits until the tick count stands within 20 ms after `millisecond` of a second. Under Wine it
// moves in steps of up to 16 ms.
void WaitForMoment(ULONGLONG millisecond) {
  while ((GetTickCount64() + 1000 - millisecond) % 1000 >= 20) Sleep(1);
}

TEST(Timer, WindowsOpenedAtTenMomentsOfASecondShowEverySecond) {
  std::vector<std::unique_ptr<Program>> programs;
  std::vector<HWND> lines;
  for (int k = 0; k < kWindows; ++k) {
    WaitForMoment(static_cast<ULONGLONG>(k) * 1000 / kWindows);
    programs.push_back(std::make_unique<Program>());
    lines.push_back(programs.back()->Controls().uptime);
  }
  for (HWND line : lines) {
    ASSERT_TRUE(WaitFor([&] { return ShownSeconds(Text(line)).has_value(); }, 10s));
  }

  std::vector<std::vector<Reading>> readings(lines.size());
  const auto end = std::chrono::steady_clock::now() + kReadFor;
  while (std::chrono::steady_clock::now() < end) {
    const auto began = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      readings[i].push_back({ShownSeconds(Text(lines[i])), GetTickCount64()});
    }
    std::this_thread::sleep_until(began + kReadEvery);
  }

  for (std::size_t i = 0; i < readings.size(); ++i) {
    SCOPED_TRACE("window " + std::to_string(i) + ": " + Describe(readings[i]));
    int steps = 0;
    for (std::size_t r = 0; r < readings[i].size(); ++r) {
      const Reading& reading = readings[i][r];
      ASSERT_TRUE(reading.shown.has_value());
      // The line is the tick count, at most a tick behind it.
      const auto shown_ms = static_cast<ULONGLONG>(*reading.shown) * 1000;
      EXPECT_LE(shown_ms, reading.tick_count + 200);
      EXPECT_GT(shown_ms + 2500, reading.tick_count);
      if (r == 0 || *reading.shown == *readings[i][r - 1].shown) continue;
      EXPECT_EQ(*reading.shown - *readings[i][r - 1].shown, 1) << "a second was skipped";
      ++steps;
    }
    EXPECT_GE(steps, 8);
  }
}

}  // namespace
}  // namespace velmorin::driver
