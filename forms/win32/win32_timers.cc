/*
 * Routes each WM_TIMER from one hidden window back to the timer object whose address is its id.
 * Start enters a timer in the window's set, Stop takes it out, and the window procedure's handler
 * looks there before calling Fired. The window must outlive its timers, whose destructors call
 * Stop.
 */
#include "forms/win32/win32_timers.h"

#include "forms/win32/win32_application.h"

namespace velmorin::forms::win32 {

constexpr wchar_t kTimerWindowClass[] = L"FormTimers";

TimerWindow::TimerWindow() {
  WNDCLASSEXW messages{};
  messages.cbSize = sizeof messages;
  messages.lpfnWndProc = &TimerWindow::Procedure;
  messages.hInstance = Instance();
  messages.lpszClassName = kTimerWindowClass;
  RegisterClassExW(&messages);
  handle_ = CreateWindowExW(0, kTimerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            Instance(), this);
}

TimerWindow::~TimerWindow() {
  if (handle_ != nullptr) DestroyWindow(handle_);
}

LRESULT CALLBACK TimerWindow::Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        handle, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  }
  const auto* self = reinterpret_cast<const TimerWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  if (self != nullptr && message == WM_TIMER) {
    self->OnTimer(w);
    return 0;
  }
  return DefWindowProcW(handle, message, w, l);
}

void TimerWindow::OnTimer(WPARAM id) const {
  auto* timer = reinterpret_cast<Win32Timer*>(id);
  // The pointer is only compared until the set is known to hold it: the timer may already be
  // destroyed.
  if (armed_.contains(timer)) timer->Fired();
}

// SetTimer with the id of an armed timer replaces it.
bool Win32Timer::Start(unsigned wait_ms) {
  armed_ = SetTimer(window_.Handle(), Id(), wait_ms, nullptr) != 0;
  if (armed_) {
    window_.Armed(*this);
  } else {
    // An earlier Start may have left the timer in the set.
    window_.Stopped(*this);
  }
  return armed_;
}

void Win32Timer::Fired() {
  // Stopped before Tick, so that a Start made from within Tick stays in force.
  Stop();
  events_.Tick();
}

void Win32Timer::Stop() {
  if (armed_) KillTimer(window_.Handle(), Id());
  // Erasing an absent timer does nothing, so Stop may be repeated.
  window_.Stopped(*this);
  armed_ = false;
}

}  // namespace velmorin::forms::win32
