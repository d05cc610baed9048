#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "tests/win32/program.h"

// Starts the program (VELMORIN_PROGRAM) and returns once its window shows both lines, drawn, the
// running time after a tick of its own; the program goes on running. What the screenshot of the
// Windows window waits for.
int main() {
  using namespace std::chrono_literals;
  using namespace velmorin::driver;
  try {
    Program program;
    const Program::Parts lines = program.Controls();
    const auto drawn = [](HWND line) {
      RECT area;
      GetWindowRect(line, &area);
      const std::vector<bool> ink = InkColumns(area);
      return std::any_of(ink.begin(), ink.end(), [](bool inked) { return inked; });
    };
    const bool shown =
        WaitFor([&] { return ShownSeconds(Text(lines.uptime)).has_value(); }, 30s) &&
        WaitFor([&, first = Text(lines.uptime)] { return Text(lines.uptime) != first; }, 5s) &&
        WaitFor([&] { return drawn(lines.start) && drawn(lines.uptime); }, 5s);
    if (!shown) {
      std::fprintf(stderr, "the window did not show both lines\n");
      return 1;
    }
    program.LeaveRunning();
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
}
