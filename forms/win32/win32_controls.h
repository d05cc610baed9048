#pragma once

#include "forms/win32/win32_api.h"

#include <string>

#include "forms/backend.h"
#include "forms/win32/win32_application.h"
#include "forms/win32/win32_fonts.h"

// Labels are STATIC controls and the button a BUTTON control: real child windows, so that
// GetWindowText, UI Automation and screen readers see their texts.
namespace velmorin::forms::win32 {

// A child window of the form, destroyed with its peer; what every control peer does the same way.
template <class Peer>
class Win32Control : public Peer {
 public:
  // application: told when the control's text changes, which changes the form's picture.
  Win32Control(HWND parent, const wchar_t* window_class, DWORD style, FontCache& fonts,
               ApplicationWindow& application);
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;
  ~Win32Control() override {
    if (handle_ != nullptr) DestroyWindow(handle_);
  }

  HWND Handle() const { return handle_; }

  void SetBounds(const Rect& bounds) override {
    SetWindowPos(handle_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetText(const std::string& text) override;
  // Drawn in the new font at the next paint, once the layer has also given the control the size
  // the font needs: drawn at once, a larger font would be cut off by the old size.
  void SetFont(const TFont& font) override {
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(font)), FALSE);
    InvalidateRect(handle_, nullptr, TRUE);
  }

 private:
  HWND handle_ = nullptr;
  FontCache& fonts_;
  ApplicationWindow& application_;
};

class Win32Label final : public Win32Control<LabelPeer> {
 public:
  Win32Label(HWND parent, FontCache& fonts, ApplicationWindow& application);
};

// Subclassed to hand its keys to the shared layer, which decides what Enter and Space do.
class Win32Button final : public Win32Control<ButtonPeer> {
 public:
  Win32Button(HWND parent, ButtonEvents& events, FontCache& fonts, ApplicationWindow& application);
  ~Win32Button() override;

  void SetFocus() override { ::SetFocus(Handle()); }

  // The peer of a button control, from the notification its parent receives.
  static Win32Button* From(HWND handle);
  void OnClicked() { events_.Clicked(); }

 private:
  static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l);
  LRESULT OnKeyDown(HWND handle, UINT message, WPARAM w, LPARAM l);
  LRESULT OnKeyFollowUp(HWND handle, UINT message, WPARAM w, LPARAM l);

  ButtonEvents& events_;
  WNDPROC native_ = nullptr;
  WPARAM swallowed_key_ = 0;
};

}  // namespace velmorin::forms::win32
