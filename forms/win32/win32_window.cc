#include "forms/win32/win32_window.h"

#include "forms/win32/win32_controls.h"
#include "winapi/newer_calls.h"
#include "winapi/utf16.h"

namespace velmorin::forms::win32 {

constexpr wchar_t kFormClass[] = L"FormWindow";
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

UINT MonitorDpi(HMONITOR monitor) {
  return winapi::DpiForMonitor(monitor).value_or(winapi::DpiForSystem());
}

Size ScrollBarsAt(UINT dpi) {
  return {winapi::SystemMetricsForDpi(SM_CXVSCROLL, dpi),
          winapi::SystemMetricsForDpi(SM_CYHSCROLL, dpi)};
}

void Win32Window::RegisterWindowClass() {
  RegisterTopLevelClass(kFormClass, &Win32Window::Procedure);
}

Win32Window::Win32Window(WindowEvents& events, ApplicationWindow& application, FontCache& fonts)
    : events_(events), application_(application), fonts_(fonts) {
  // Created hidden; the layer sizes, places and shows it.
  CreateWindowExW(0, kFormClass, L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                  application_.Handle(), nullptr, Instance(), this);
  if (handle_ != nullptr) application_.AddForm(handle_);
}

void Win32Window::SetCaption(const std::string& caption) {
  SetWindowTextW(handle_, winapi::ToUtf16(caption).c_str());
}

UINT Win32Window::Dpi() const {
  if (const std::optional<UINT> dpi = winapi::DpiForWindow(handle_)) return *dpi;
  // Older systems: the window's monitor's density, then the one each WM_DPICHANGED gives.
  if (dpi_ == 0) dpi_ = MonitorDpi(MonitorFromWindow(handle_, MONITOR_DEFAULTTOPRIMARY));
  return dpi_;
}

Margins Win32Window::FrameAt(UINT dpi) {
  RECT outer{0, 0, 0, 0};
  winapi::AdjustWindowRectForDpi(&outer, kFormStyle, FALSE, 0, dpi);
  return {-outer.left, -outer.top, outer.right, outer.bottom};
}

Size Win32Window::Outer(Size inner, const Margins& frame) {
  return {inner.width + frame.left + frame.right, inner.height + frame.top + frame.bottom};
}

void Win32Window::MoveTo(Point outer) {
  SetWindowPos(handle_, nullptr, GetSystemMetrics(SM_XVIRTUALSCREEN) + outer.x,
               GetSystemMetrics(SM_YVIRTUALSCREEN) + outer.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::SetInnerSize(Size inner) {
  const Size outer = Outer(inner, FrameAt(Dpi()));
  reported_ = inner;
  if (IsZoomed(handle_) || IsIconic(handle_)) {
    // The size to restore to; the window keeps the one it has, which ReportSize then tells.
    SetRestoredSize(outer);
    return;
  }
  SetWindowPos(handle_, nullptr, 0, 0, outer.width, outer.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::SetRestoredSize(Size outer) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(handle_, &placement);
  placement.rcNormalPosition.right = placement.rcNormalPosition.left + outer.width;
  placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + outer.height;
  SetWindowPlacement(handle_, &placement);
}

void Win32Window::Show(WindowState state) {
  if (!shown_) {
    shown_ = true;
    // As the system's own dialogs do: the focus rectangle and the access keys' underlines are shown
    // or hidden as the user's setting and the last input (keyboard or mouse) have it.
    SendMessageW(handle_, WM_CHANGEUISTATE,
                 MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  }
  switch (state) {
    case WindowState::Normal:
      ShowWindow(handle_, IsWindowVisible(handle_) ? SW_RESTORE : SW_SHOWNORMAL);
      break;
    case WindowState::Maximized:
      ShowWindow(handle_, SW_SHOWMAXIMIZED);
      break;
    case WindowState::Minimized:
      ShowWindow(handle_, SW_SHOWNORMAL);
      application_.Minimize();
      break;
  }
  UpdateWindow(handle_);
  // The task-bar entry follows the window it stands for: the user waits for the window.
  application_.ShowEntry();
}

void Win32Window::SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) {
  setting_scroll_bars_ = true;
  const auto apply = [this](int bar, const ScrollBar& wanted) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = wanted.visible ? wanted.range - 1 : 0;
    info.nPage = wanted.visible ? static_cast<UINT>(wanted.page) : 0;
    info.nPos = wanted.position;
    SetScrollInfo(handle_, bar, &info, TRUE);
    ShowScrollBar(handle_, bar, wanted.visible);
  };
  apply(SB_HORZ, horizontal);
  apply(SB_VERT, vertical);
  setting_scroll_bars_ = false;
}

std::unique_ptr<LabelPeer> Win32Window::CreateLabel() {
  return std::make_unique<Win32Label>(handle_, fonts_, application_);
}

std::unique_ptr<ButtonPeer> Win32Window::CreateButton(ButtonEvents& events) {
  return std::make_unique<Win32Button>(handle_, events, fonts_, application_);
}

std::optional<Size> Win32Window::ScrollBarThickness() const { return ScrollBarsAt(Dpi()); }

Size Win32Window::Inner() const {
  RECT client;
  GetClientRect(handle_, &client);
  Size inner{client.right, client.bottom};
  const LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
  const Size bars = ScrollBarsAt(Dpi());
  if ((style & WS_VSCROLL) != 0) inner.width += bars.width;
  if ((style & WS_HSCROLL) != 0) inner.height += bars.height;
  return inner;
}

void Win32Window::ReportSize() {
  if (setting_scroll_bars_ || changing_density_) return;
  const Size inner = Inner();
  if (inner == reported_) return;
  reported_ = inner;
  events_.Resized(inner);
}

LRESULT CALLBACK Win32Window::Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->handle_ = handle;
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(handle, message, w, l);
  switch (message) {
    case WM_CLOSE:
      return self->OnClose();
    case WM_SIZE:
      return self->OnSize(w);
    case WM_MOVE:
      self->application_.FormMoved(handle);
      return 0;
    case WM_HSCROLL:
      return self->OnScroll(Orientation::Horizontal, LOWORD(w));
    case WM_VSCROLL:
      return self->OnScroll(Orientation::Vertical, LOWORD(w));
    case WM_ACTIVATE:
      return self->OnActivate(w, l);
    case WM_COMMAND:
      return self->OnCommand(w, l);
    case WM_CTLCOLORSTATIC:
      return self->OnControlColor(reinterpret_cast<HDC>(w));
    case WM_GETDPISCALEDSIZE:
      return self->OnGetDpiScaledSize(w, l);
    case WM_DPICHANGED:
      return self->OnDpiChanged(w, l);
    case WM_SETTINGCHANGE:
      return self->OnSettingChange(message, w, l);
    case WM_SYSCOLORCHANGE:
      return self->OnSystemColorChange();
    case WM_PRINT:
      return self->OnPrint(reinterpret_cast<HDC>(w), l);
    case WM_SYSCOMMAND:
      return self->OnSystemCommand(w, l);
    case WM_NCDESTROY:
      self->application_.RemoveForm(handle);
      SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
      self->handle_ = nullptr;
      return DefWindowProcW(handle, message, w, l);
    default:
      // A registered message has no constant to switch on.
      if (message == self->application_.TaskbarCreated()) {
        return self->OnSettingChange(message, w, l);
      }
      return DefWindowProcW(handle, message, w, l);
  }
}

// Minimised some other way than by its minimise box (another program, Win+Down, a tool that
// arranges windows), the form would stay a minimised owned window, with no task-bar button of its
// own to come back from: the application is minimised instead, as the box does.
LRESULT Win32Window::OnSize(WPARAM kind) {
  if (kind == SIZE_MINIMIZED) {
    application_.Minimize();
  } else {
    ReportSize();
    application_.PictureChanged();
  }
  return 0;
}

LRESULT Win32Window::OnScroll(Orientation orientation, WORD request) {
  const int bar = orientation == Orientation::Horizontal ? SB_HORZ : SB_VERT;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(handle_, bar, &info);
  const int line = MulDiv(16, static_cast<int>(Dpi()), USER_DEFAULT_SCREEN_DPI);
  int position = info.nPos;
  switch (request) {
    case SB_LINELEFT:
      position -= line;
      break;
    case SB_LINERIGHT:
      position += line;
      break;
    case SB_PAGELEFT:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGERIGHT:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_LEFT:
      position = info.nMin;
      break;
    case SB_RIGHT:
      position = info.nMax;
      break;
    default:
      return 0;
  }
  events_.Scrolled(orientation, position);
  return 0;
}

LRESULT Win32Window::OnActivate(WPARAM w, LPARAM l) {
  const LRESULT result = DefWindowProcW(handle_, WM_ACTIVATE, w, l);
  if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0) events_.Activated();
  return result;
}

LRESULT Win32Window::OnCommand(WPARAM w, LPARAM l) {
  const auto control = reinterpret_cast<HWND>(l);
  if (control != nullptr && HIWORD(w) == BN_CLICKED) {
    if (Win32Button* button = Win32Button::From(control)) button->OnClicked();
  }
  return 0;
}

// Labels take the window's background and the window-text colour.
LRESULT Win32Window::OnControlColor(HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Asked before WM_DPICHANGED (Windows 10 1703 and later): the size the window takes at the new
// density, the layout's there with the frame at that density, so that the rectangle Windows then
// suggests has it. A maximised or minimised window leaves the size to Windows.
LRESULT Win32Window::OnGetDpiScaledSize(WPARAM w, LPARAM l) {
  if (IsZoomed(handle_) || IsIconic(handle_)) return FALSE;
  const auto dpi = static_cast<UINT>(w);
  const Size outer = Outer(events_.InnerSizeFor(static_cast<int>(dpi)), FrameAt(dpi));
  auto& size = *reinterpret_cast<SIZE*>(l);
  size.cx = outer.width;
  size.cy = outer.height;
  return TRUE;
}

// The whole rectangle Windows suggests is taken. Where Windows asked WM_GETDPISCALEDSIZE first, its
// size is the layout's at the new density; where it did not (Windows 8.1 to 10 1607), it is
// Windows' own scaling of the old size, which the window keeps rather than leave the place the
// user drags it to. A maximised window fills the new monitor as suggested and restores to the
// layout's size there.
LRESULT Win32Window::OnDpiChanged(WPARAM w, LPARAM l) {
  // Windows gives the same density for both directions; the vertical one is what fonts follow.
  const UINT dpi = HIWORD(w);
  dpi_ = dpi;
  const RECT suggested = *reinterpret_cast<const RECT*>(l);
  // The size the layer is told is the one at the new density, once, below.
  changing_density_ = true;
  if (IsZoomed(handle_)) {
    SetRestoredSize(Outer(events_.InnerSizeFor(static_cast<int>(dpi)), FrameAt(Dpi())));
  }
  SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  changing_density_ = false;
  reported_ = Inner();
  events_.DensityChanged(static_cast<int>(dpi), reported_);
  return 0;
}

// A form is minimised by minimising the application, which hides its forms.
LRESULT Win32Window::OnSystemCommand(WPARAM w, LPARAM l) {
  if ((w & 0xFFF0) == SC_MINIMIZE) {
    application_.Minimize();
    return 0;
  }
  return DefWindowProcW(handle_, WM_SYSCOMMAND, w, l);
}

// Top-level windows hear of new system colours; the common controls ask to be told too.
LRESULT Win32Window::OnSystemColorChange() {
  for (HWND child = GetWindow(handle_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
  }
  application_.PictureChanged();
  return 0;
}

// The form drawn into a device context (PrintWindow: the task bar's pictures). The controls are
// drawn here rather than left to DefWindowProc, which Wine's does not do (PRF_CHILDREN): each one
// by itself at the top-left corner of a picture of its own, over the face already drawn where it
// lies, since some clip what they draw to their place as if nothing had moved the origin.
LRESULT Win32Window::OnPrint(HDC dc, LPARAM what) {
  DefWindowProcW(handle_, WM_PRINT, reinterpret_cast<WPARAM>(dc), what & ~PRF_CHILDREN);
  if ((what & PRF_CHILDREN) == 0 || ((what & PRF_CHECKVISIBLE) != 0 && !IsWindowVisible(handle_))) {
    return 0;
  }
  // Where the inner area lies in the picture.
  POINT inner{0, 0};
  if ((what & PRF_NONCLIENT) != 0) {
    RECT outer;
    GetWindowRect(handle_, &outer);
    ClientToScreen(handle_, &inner);
    inner = {inner.x - outer.left, inner.y - outer.top};
  }
  RECT client;
  GetClientRect(handle_, &client);
  HDC own = CreateCompatibleDC(dc);
  // The last child in stacking order lies lowest: drawn first.
  for (HWND child = GetWindow(GetWindow(handle_, GW_CHILD), GW_HWNDLAST); child != nullptr;
       child = GetWindow(child, GW_HWNDPREV)) {
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&place), 2);
    RECT shown;
    // Its own style: a hidden form's controls are not visible, but they are shown in it.
    const bool shown_in_form = (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!shown_in_form || !IntersectRect(&shown, &place, &client)) continue;
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    HBITMAP picture = CreateCompatibleBitmap(dc, width, height);
    const HGDIOBJ old = SelectObject(own, picture);
    BitBlt(own, 0, 0, width, height, dc, inner.x + place.left, inner.y + place.top, SRCCOPY);
    SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(own),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    BitBlt(dc, inner.x + shown.left, inner.y + shown.top, shown.right - shown.left,
           shown.bottom - shown.top, own, shown.left - place.left, shown.top - place.top, SRCCOPY);
    SelectObject(own, old);
    DeleteObject(picture);
  }
  DeleteDC(own);
  return 0;
}

LRESULT Win32Window::OnSettingChange(UINT message, WPARAM w, LPARAM l) {
  application_.SettingsChanged();
  return DefWindowProcW(handle_, message, w, l);
}

}  // namespace velmorin::forms::win32
