#include "tests/win32/program.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "winapi/utf16.h"

namespace velmorin::driver {

using winapi::ToUtf16;
using winapi::ToUtf8;

std::wstring ProgramPath() { return PathFrom("VELMORIN_PROGRAM"); }

std::wstring PathFrom(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr) throw std::runtime_error(std::string(variable) + " is not set");
  std::wstring wide = ToUtf16(path);
  if (!wide.empty() && wide.front() == L'/') wide = L"Z:" + wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

namespace {

// The driver reads the program's windows in the screen's own pixels: a process that is not aware
// of the density gets every other process's windows scaled to 96 dpi (Wine does so since 9). Wine
// 8 makes every process per-monitor aware from its start, and refuses to set it again.
bool MakePerMonitorAware() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  return GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) ==
         DPI_AWARENESS_PER_MONITOR_AWARE;
}
const bool kPerMonitorAware = MakePerMonitorAware();

struct Search {
  DWORD process;
  const wchar_t* window_class;
  HWND found;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM l) {
  auto& search = *reinterpret_cast<Search*>(l);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search.process) return TRUE;
  if (search.window_class != nullptr && ClassName(window) != search.window_class) return TRUE;
  if (search.window_class == nullptr && Text(window) != "Velmorin....") return TRUE;
  search.found = window;
  return FALSE;
}

}  // namespace

Program::Program(int show_command) {
  if (!kPerMonitorAware) throw std::runtime_error("the driver is not aware of the density");
  std::wstring command = L"\"" + ProgramPath() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_command);
  // Under a loaded machine Wine now and then fails to make the process with an internal error,
  // before any of the program has run: that is tried again, anything else is the test's failure.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process_)) {
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
      throw std::runtime_error("CreateProcess failed: " + std::to_string(error));
    }
    Sleep(200);
  }
  WaitForInputIdle(process_.hProcess, 10000);
  // The window by its caption, as a user or an accessibility tool would look for it.
  WaitFor(
      [this] {
        Search search{process_.dwProcessId, nullptr, nullptr};
        EnumWindows(&FindTopLevel, reinterpret_cast<LPARAM>(&search));
        window_ = search.found;
        return window_ != nullptr;
      },
      std::chrono::seconds(10));
  if (window_ == nullptr) throw std::runtime_error("no window captioned \"Velmorin....\"");
}

Program::~Program() {
  if (!leave_running_ && Running()) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

std::vector<HWND> Program::Children() const {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(child);
  }
  return controls;
}

Program::Parts Program::Controls() const {
  const std::vector<HWND> children = Children();
  if (children.size() != 3) {
    throw std::runtime_error("the window has " + std::to_string(children.size()) +
                             " controls, not 3");
  }
  return {children[0], children[1], children[2]};
}

HWND Program::TopLevel(const wchar_t* window_class) const {
  Search search{process_.dwProcessId, window_class, nullptr};
  EnumWindows(&FindTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::optional<DWORD> Program::WaitForExit(std::chrono::milliseconds timeout) {
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) !=
      WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

bool Program::Running() { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

std::string Text(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return ToUtf8(text);
}

std::optional<long long> ShownSeconds(const std::string& line) {
  static const std::regex form(R"( Per : (\d+) giorni (\d+) ore (\d+) minuti (\d+) secondi)");
  std::smatch parts;
  if (!std::regex_match(line, parts, form)) return std::nullopt;
  return std::stoll(parts[1]) * 86400 + std::stoll(parts[2]) * 3600 + std::stoll(parts[3]) * 60 +
         std::stoll(parts[4]);
}

std::string Describe(const std::vector<Reading>& readings) {
  std::ostringstream out;
  for (const Reading& reading : readings) {
    out << (reading.shown ? std::to_string(*reading.shown) : "?") << "@" << reading.tick_count
        << " ";
  }
  return out.str();
}

std::wstring ClassName(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

RECT ClientBounds(HWND control) {
  RECT bounds;
  GetWindowRect(control, &bounds);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

Picture ScreenPicture(const RECT& area) {
  Picture picture{area.right - area.left, area.bottom - area.top, {}};
  if (picture.width <= 0 || picture.height <= 0) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, picture.width, picture.height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  const auto* pixels = static_cast<const DWORD*>(bits);
  picture.pixels.assign(pixels, pixels + picture.width * picture.height);
  for (DWORD& pixel : picture.pixels) pixel &= 0x00FFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}

Picture ClientPicture(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return ScreenPicture(client);
}

std::vector<bool> InkColumns(const RECT& area) {
  const Picture picture = ScreenPicture(area);
  std::vector<bool> ink(static_cast<std::size_t>(std::max(picture.width, 0)), false);
  const auto luminance = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
  const int threshold =
      (luminance(GetSysColor(COLOR_BTNFACE)) + luminance(GetSysColor(COLOR_WINDOWTEXT))) / 2;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const DWORD p = picture.At(x, y);  // 0x00RRGGBB
      const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
      if (sum < threshold) ink[static_cast<std::size_t>(x)] = true;
    }
  }
  return ink;
}

bool BringToFront(HWND window) {
  return WaitFor(
      [window] {
        SetForegroundWindow(window);
        return GetForegroundWindow() == window;
      },
      std::chrono::seconds(5));
}

void TypeKey(WORD key, const std::vector<WORD>& modifiers) {
  std::vector<INPUT> inputs;
  const auto add = [&inputs](WORD k, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = k;
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  for (WORD modifier : modifiers) add(modifier, 0);
  add(key, 0);
  add(key, KEYEVENTF_KEYUP);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) add(*it, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace velmorin::driver
