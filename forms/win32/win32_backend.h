#pragma once

#include "forms/win32/win32_api.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/backend.h"
#include "forms/win32/win32_application.h"
#include "forms/win32/win32_fonts.h"
#include "forms/win32/win32_timers.h"

namespace velmorin::forms::win32 {

// What a show command from the launch asks (SW_* values: 3 maximised, 7 minimised without
// activation, anything else normal).
WindowState LaunchStateFor(int show_command);

// The process's side of the system: the application window, the fonts, the timers' window, the
// loop and the message boxes.
//
// The loop is a plain GetMessage/TranslateMessage/DispatchMessage loop. IsDialogMessage is left out
// on purpose: it would turn Escape into IDCANCEL and Enter into the default button's click.
class Win32Backend final : public Backend {
 public:
  Win32Backend();
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  std::unique_ptr<WindowPeer> CreateWindow(WindowEvents& events) override;
  std::unique_ptr<TimerPeer> CreateTimer(TimerEvents& events) override;
  int PixelsPerInch() const override;
  int LineHeight(const TFont& font) const override { return fonts_.LineHeight(font); }
  Size TextExtent(const TFont& font, const std::string& text) const override {
    return fonts_.TextExtent(font, text);
  }
  // The tick count.
  std::uint64_t UptimeMs() const override { return GetTickCount64(); }
  Size VirtualScreenSize() const override;
  Size ScrollBarThickness() const override;
  WindowState LaunchState() const override;
  void SetApplicationTitle(const std::string& title) override { application_.SetTitle(title); }
  bool StartMinimized() override {
    application_.StartMinimized();
    return true;
  }
  void RunLoop(ApplicationEvents& application) override;
  void Quit() override;
  void ErrorBox(const std::string& caption, const std::string& text) override;
  void FatalErrorBox(const std::string& caption, const std::string& text) override;
  std::string ModuleName() const override;
  std::optional<std::uintptr_t> CodeAddress(const void* address) const override;

 private:
  // Measuring a text makes its font on first use.
  mutable FontCache fonts_;
  ApplicationWindow application_;
  TimerWindow timers_;
  bool running_ = false;
  bool quit_ = false;
};

}  // namespace velmorin::forms::win32
