#include "forms/win32/win32_controls.h"

#include "forms/win32/win32_application.h"
#include "winapi/utf16.h"

namespace velmorin::forms::win32 {
namespace {

Modifiers HeldModifiers() {
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

Key KeyOf(WPARAM virtual_key) {
  switch (virtual_key) {
    case VK_RETURN:
      return Key::Enter;
    case VK_SPACE:
      return Key::Space;
    default:
      return Key::Other;
  }
}

}  // namespace

template <class Peer>
Win32Control<Peer>::Win32Control(HWND parent, const wchar_t* window_class, DWORD style,
                                 FontCache& fonts, ApplicationWindow& application)
    : handle_(CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                              parent, nullptr, Instance(), nullptr)),
      fonts_(fonts),
      application_(application) {}

template <class Peer>
void Win32Control<Peer>::SetText(const std::string& text) {
  SetWindowTextW(handle_, winapi::ToUtf16(text).c_str());
  application_.PictureChanged();
}

template class Win32Control<LabelPeer>;
template class Win32Control<ButtonPeer>;

// One line, never wrapped: a text set while the label still has its old, narrower size must not
// break a word onto a second line out of sight, leaving a gap in the first.
Win32Label::Win32Label(HWND parent, FontCache& fonts, ApplicationWindow& application)
    : Win32Control(parent, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, fonts, application) {}

Win32Button::Win32Button(HWND parent, ButtonEvents& events, FontCache& fonts,
                         ApplicationWindow& application)
    : Win32Control(parent, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, fonts, application),
      events_(events) {
  SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  native_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Button::Procedure)));
}

Win32Button::~Win32Button() {
  SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(native_));
}

Win32Button* Win32Button::From(HWND handle) {
  return reinterpret_cast<Win32Button*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Button::Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
  Win32Button* self = From(handle);
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return self->OnKeyDown(handle, message, w, l);
    case WM_KEYUP:
    case WM_CHAR:
      return self->OnKeyFollowUp(handle, message, w, l);
    default:
      return CallWindowProcW(self->native_, handle, message, w, l);
  }
}

// A key the layer leaves goes on to the native button, except a Space, which the button would
// take as a press: that one goes to the system's own handling, which opens the window's menu for
// Alt+Space (from its WM_SYSCHAR, which the native button hands on to the form).
LRESULT Win32Button::OnKeyDown(HWND handle, UINT message, WPARAM w, LPARAM l) {
  const Key key = KeyOf(w);
  if (events_.KeyPressed(key, HeldModifiers())) {
    swallowed_key_ = w;
    return 0;
  }
  if (key == Key::Space) return DefWindowProcW(handle, message, w, l);
  return CallWindowProcW(native_, handle, message, w, l);
}

// The key-up and character of a key the layer took must not reach the native button either: a
// space going up would press it a second time.
LRESULT Win32Button::OnKeyFollowUp(HWND handle, UINT message, WPARAM w, LPARAM l) {
  if (swallowed_key_ != 0) {
    if (message == WM_KEYUP && w == swallowed_key_) swallowed_key_ = 0;
    return 0;
  }
  return CallWindowProcW(native_, handle, message, w, l);
}

}  // namespace velmorin::forms::win32
