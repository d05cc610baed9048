#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/win32/program.h"

// What the user sees of the running-time line when it gains a digit, read from the screen's
// pixels: the line must be drawn whole at once, without a gap where a word should be.
//
// The line gains a digit at second 10 of every minute, so the test sees one within a minute. Its
// CTest run starts Wine's server with a clock that reaches such a moment a few seconds after the
// window opens (tests/time_shift.py --before-new-digit).
namespace velmorin::driver {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The extent of the ink and the widest blank run inside it.
struct InkSpan {
  int first = -1;
  int last = -1;
  int widest_gap = 0;
  int Width() const { return first < 0 ? 0 : last - first + 1; }
};

InkSpan Measure(const std::vector<bool>& ink) {
  InkSpan span;
  int gap = 0;
  for (int x = 0; x < static_cast<int>(ink.size()); ++x) {
    if (!ink[static_cast<std::size_t>(x)]) {
      ++gap;
      continue;
    }
    if (span.first < 0) {
      span.first = x;
    } else {
      span.widest_gap = std::max(span.widest_gap, gap);
    }
    span.last = x;
    gap = 0;
  }
  return span;
}

InkSpan OnScreen(HWND label) {
  RECT area;
  GetWindowRect(label, &area);
  return Measure(InkColumns(area));
}

int Digits(const std::string& text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

TEST(LabelPaint, ALineThatGainsADigitIsOnScreenWholeAtOnce) {
  Program program;
  ASSERT_TRUE(BringToFront(program.Window()));
  const HWND uptime = program.Controls().uptime;
  ASSERT_TRUE(WaitFor([&] { return Text(uptime).rfind(" Per : ", 0) == 0; }, 10s));

  // Each second the line settles; its picture then gives the widest gap between two words.
  std::string shown = Text(uptime);
  Clock::time_point changed = Clock::now();
  InkSpan settled;
  bool have_settled = false;
  const Clock::time_point deadline = Clock::now() + 75s;
  while (Clock::now() < deadline) {
    const std::string text = Text(uptime);
    if (text == shown) {
      if (!have_settled && Clock::now() - changed > 300ms) {
        settled = OnScreen(uptime);
        have_settled = settled.Width() > 0;
      }
      Sleep(2);
      continue;
    }
    if (!have_settled || Digits(text) != Digits(shown) + 1) {
      shown = text;
      changed = Clock::now();
      have_settled = false;
      continue;
    }

    // Just after the new text is set, and for the next few hundred milliseconds.
    SCOPED_TRACE(shown + " -> " + text);
    ASSERT_GT(settled.widest_gap, 0);
    std::vector<int> gaps;
    InkSpan span;
    for (int frame = 0; frame < 10; ++frame) {
      span = OnScreen(uptime);
      gaps.push_back(span.widest_gap);
      Sleep(40);
    }
    EXPECT_LE(*std::max_element(gaps.begin(), gaps.end()), settled.widest_gap + 2)
        << "the widest blank run inside the line, every 40 ms after it changed: "
        << testing::PrintToString(gaps) << "; the widest word gap is " << settled.widest_gap
        << " px";
    // The last picture holds the longer line.
    EXPECT_GT(span.Width(), settled.Width() + 3);
    return;
  }
  FAIL() << "the running-time line gained no digit within 75 s";
}

}  // namespace
}  // namespace velmorin::driver
