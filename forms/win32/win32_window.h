#pragma once

#include "forms/win32/win32_api.h"

#include <memory>
#include <optional>
#include <string>

#include "forms/backend.h"
#include "forms/win32/win32_application.h"
#include "forms/win32/win32_fonts.h"

// The form's top-level window. Its procedure is a bare switch that hands each message to one
// member; the instance pointer travels in CreateWindowEx's last argument and is stored at
// WM_NCCREATE, the first message that can carry it.
//
// Per-monitor DPI awareness comes from the manifest: coordinates here are physical pixels, and
// each window has the density of its monitor. Windows asks the window's size at a new density
// (WM_GETDPISCALEDSIZE) and the layer answers with its layout's; on WM_DPICHANGED the window takes
// the rectangle Windows suggests and the layer lays it out again inside it.
namespace velmorin::forms::win32 {

// A monitor's density: its own where the system gives each monitor one (Windows 8.1 and later),
// else the system's.
UINT MonitorDpi(HMONITOR monitor);
// The thickness of a vertical scroll bar (width) and a horizontal one (height) at a density.
Size ScrollBarsAt(UINT dpi);

class Win32Window final : public WindowPeer {
 public:
  // Registers the form's window class; once per process, before the first window.
  static void RegisterWindowClass();

  Win32Window(WindowEvents& events, ApplicationWindow& application, FontCache& fonts);
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;
  ~Win32Window() override {
    if (handle_ != nullptr) DestroyWindow(handle_);
  }

  void SetCaption(const std::string& caption) override;
  void SetInnerSize(Size inner) override;
  // Windows knows the frame of every window from its style and density.
  WindowFrame Frame() const override { return {FrameState::Known, FrameAt(Dpi())}; }
  void MoveTo(Point outer) override;
  void Show(WindowState state) override;
  void Hide() override { ShowWindow(handle_, SW_HIDE); }
  void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) override;
  std::unique_ptr<LabelPeer> CreateLabel() override;
  std::unique_ptr<ButtonPeer> CreateButton(ButtonEvents& events) override;
  std::optional<int> PixelsPerInch() const override { return static_cast<int>(Dpi()); }
  std::optional<Size> ScrollBarThickness() const override;

 private:
  static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l);

  // The window's density: the system's word for it where it has one, else the one tracked here.
  UINT Dpi() const;
  // The frame around the inner area at a density, and the outer size it makes of an inner one.
  static Margins FrameAt(UINT dpi);
  static Size Outer(Size inner, const Margins& frame);
  // The size a maximised or minimised window returns to.
  void SetRestoredSize(Size outer);
  // The inner area as the layer counts it: the client area plus the scroll bars shown.
  Size Inner() const;
  void ReportSize();

  LRESULT OnClose() {
    events_.CloseRequested();
    return 0;
  }
  LRESULT OnSize(WPARAM kind);
  LRESULT OnScroll(Orientation orientation, WORD request);
  LRESULT OnActivate(WPARAM w, LPARAM l);
  LRESULT OnCommand(WPARAM w, LPARAM l);
  LRESULT OnControlColor(HDC dc);
  LRESULT OnGetDpiScaledSize(WPARAM w, LPARAM l);
  LRESULT OnDpiChanged(WPARAM w, LPARAM l);
  LRESULT OnSettingChange(UINT message, WPARAM w, LPARAM l);
  LRESULT OnSystemColorChange();
  LRESULT OnPrint(HDC dc, LPARAM what);
  LRESULT OnSystemCommand(WPARAM w, LPARAM l);

  WindowEvents& events_;
  ApplicationWindow& application_;
  FontCache& fonts_;
  HWND handle_ = nullptr;
  Size reported_;
  // Where the system has no call that gives it: 0 until first asked.
  mutable UINT dpi_ = 0;
  bool setting_scroll_bars_ = false;
  bool changing_density_ = false;
  bool shown_ = false;
};

}  // namespace velmorin::forms::win32
