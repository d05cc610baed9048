#pragma once

#include "forms/win32/win32_api.h"

#include <set>

#include "forms/backend.h"

// Timers post WM_TIMER to a message-only window, with the peer's address as the timer's id. Each
// is one-shot: killed when its WM_TIMER comes, armed again by the layer.
namespace velmorin::forms::win32 {

class Win32Timer;

// The message-only window that receives every timer's WM_TIMER, and the timers armed now: a
// WM_TIMER already taken from the queue may still arrive for a timer stopped meanwhile.
class TimerWindow {
 public:
  TimerWindow();
  TimerWindow(const TimerWindow&) = delete;
  TimerWindow& operator=(const TimerWindow&) = delete;
  ~TimerWindow();

  HWND Handle() const { return handle_; }
  void Armed(const Win32Timer& timer) { armed_.insert(&timer); }
  void Stopped(const Win32Timer& timer) { armed_.erase(&timer); }

 private:
  static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l);
  void OnTimer(WPARAM id) const;

  HWND handle_ = nullptr;
  std::set<const Win32Timer*> armed_;
};

class Win32Timer final : public TimerPeer {
 public:
  Win32Timer(TimerWindow& window, TimerEvents& events) : window_(window), events_(events) {}
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;
  ~Win32Timer() override { Stop(); }

  bool Start(unsigned wait_ms) override;
  void Stop() override;
  // WM_TIMER came for this timer.
  void Fired();

 private:
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }

  TimerWindow& window_;
  TimerEvents& events_;
  bool armed_ = false;
};

}  // namespace velmorin::forms::win32
