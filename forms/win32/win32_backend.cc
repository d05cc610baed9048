// The Win32 backend: the loop, the boxes and the screen as a whole. Windows speaks UTF-16 and the
// layer UTF-8; the text is converted at each call.
#include "forms/win32/win32_backend.h"

#include "forms/win32/win32_window.h"
#include "winapi/utf16.h"

namespace velmorin::forms::win32 {

WindowState LaunchStateFor(int show_command) {
  switch (show_command) {
    case SW_SHOWMAXIMIZED:
      return WindowState::Maximized;
    case SW_SHOWMINNOACTIVE:
      return WindowState::Minimized;
    default:
      return WindowState::Normal;
  }
}

Win32Backend::Win32Backend() : application_(ModuleName()) { Win32Window::RegisterWindowClass(); }

std::unique_ptr<WindowPeer> Win32Backend::CreateWindow(WindowEvents& events) {
  return std::make_unique<Win32Window>(events, application_, fonts_);
}

std::unique_ptr<TimerPeer> Win32Backend::CreateTimer(TimerEvents& events) {
  return std::make_unique<Win32Timer>(timers_, events);
}

// New windows open on the primary monitor.
int Win32Backend::PixelsPerInch() const {
  return static_cast<int>(MonitorDpi(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)));
}

Size Win32Backend::VirtualScreenSize() const {
  return {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

Size Win32Backend::ScrollBarThickness() const {
  return ScrollBarsAt(MonitorDpi(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)));
}

WindowState Win32Backend::LaunchState() const {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  return LaunchStateFor((startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow
                                                                      : SW_SHOWNORMAL);
}

void Win32Backend::RunLoop(ApplicationEvents& application) {
  application_.SetEvents(&application);
  running_ = true;
  MSG message;
  while (!quit_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // A WM_QUIT left in the queue would end the next loop, or a box, at once.
  PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  running_ = false;
  quit_ = false;
  application_.SetEvents(nullptr);
}

// WM_QUIT wakes a loop that waits for messages, and ends a box's loop on the way.
void Win32Backend::Quit() {
  quit_ = true;
  if (running_) PostQuitMessage(0);
}

void Win32Backend::ErrorBox(const std::string& caption, const std::string& text) {
  MessageBoxW(GetActiveWindow(), winapi::ToUtf16(text).c_str(), winapi::ToUtf16(caption).c_str(),
              MB_OK | MB_ICONERROR);
}

void Win32Backend::FatalErrorBox(const std::string& caption, const std::string& text) {
  MessageBoxW(nullptr, winapi::ToUtf16(text).c_str(), winapi::ToUtf16(caption).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

std::string Win32Backend::ModuleName() const {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  const std::size_t slash = path.find_last_of(L"\\/");
  return winapi::ToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::optional<std::uintptr_t> Win32Backend::CodeAddress(const void* address) const {
  if (address == nullptr) return std::nullopt;
  return reinterpret_cast<std::uintptr_t>(address);
}

}  // namespace velmorin::forms::win32
