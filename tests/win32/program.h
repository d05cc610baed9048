#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Starts the program under test and finds its window, the way a user's shell would start it.
namespace velmorin::driver {

// The program's path, from VELMORIN_PROGRAM.
std::wstring ProgramPath();
// A file's path from an environment variable (a Unix path under Wine is turned into its Z: path).
std::wstring PathFrom(const char* variable);

class Program {
 public:
  // Starts the program with the given show command and waits until its main window exists.
  explicit Program(int show_command = SW_SHOWNORMAL);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  HWND Window() const { return window_; }
  DWORD ProcessId() const { return process_.dwProcessId; }
  HANDLE Process() const { return process_.hProcess; }
  // Leaves the program running once this ends.
  void LeaveRunning() { leave_running_ = true; }

  // The window's child controls, in their stacking order.
  std::vector<HWND> Children() const;
  // The window's two lines and its button, by their place in the stacking order.
  struct Parts {
    HWND start;
    HWND uptime;
    HWND button;
  };
  Parts Controls() const;
  // The top-level window of the program with this class, or nullptr.
  HWND TopLevel(const wchar_t* window_class) const;

  // Waits for the program to end; its exit code, or nothing when it still runs after timeout.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  bool leave_running_ = false;
};

std::string Text(HWND window);
// The running time a line shows, in seconds; nothing when the line is not one.
std::optional<long long> ShownSeconds(const std::string& line);
// A running-time line read at a tick count; readings written "seconds@tick count" in a row.
struct Reading {
  std::optional<long long> shown;
  ULONGLONG tick_count;
};
std::string Describe(const std::vector<Reading>& readings);
std::wstring ClassName(HWND window);
// The control's rectangle in its parent's client coordinates.
RECT ClientBounds(HWND control);

// Waits until condition() holds or timeout passes; the last result.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    Sleep(20);
  }
  return true;
}

// A picture as 0x00RRGGBB pixels, row by row from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<DWORD> pixels;
  DWORD At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
// What the screen shows in the rectangle, in screen coordinates.
Picture ScreenPicture(const RECT& area);
// The window's client area as the screen shows it.
Picture ClientPicture(HWND window);

// Columns of a screen rectangle that hold ink: a pixel darker than halfway between the window's
// background and the text colour.
std::vector<bool> InkColumns(const RECT& area);

// Makes the window the foreground window, so that typed keys reach it.
bool BringToFront(HWND window);
// Types a key with the given modifier keys held (VK_SHIFT, VK_CONTROL, VK_MENU).
void TypeKey(WORD key, const std::vector<WORD>& modifiers = {});

}  // namespace velmorin::driver
