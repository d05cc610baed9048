// The Win32 backend of the form layer.
//
// What Windows asks for, and how this file answers it:
// - Every window needs a registered class and a window procedure. The procedure is a bare switch
//   that hands each message to one member; the instance pointer travels in CreateWindowEx's last
//   argument and is stored at WM_NCCREATE, the first message that can carry it.
// - Labels are STATIC controls and the button a BUTTON control, real child windows, so that
//   GetWindowText, UI Automation and screen readers see their texts. The button is subclassed to
//   hand its keys to the shared layer, which decides what Enter, Space and Escape do.
// - The loop is a plain GetMessage/TranslateMessage/DispatchMessage loop. IsDialogMessage is left
//   out on purpose: it would turn Escape into IDCANCEL and Enter into the default button's click.
// - Windows speaks UTF-16; the layer speaks UTF-8. Conversion happens here and nowhere else.
// - Per-monitor DPI awareness (v2) comes from the manifest: coordinates here are physical pixels,
//   and each window has the density of its monitor. On WM_DPICHANGED the window moves to the
//   corner of the rectangle Windows suggests and the layer lays it out again, giving it its own
//   size; fonts are made at whatever pixel heights the layer asks for.
// - Timers post WM_TIMER to a message-only window, with the peer's address as the timer's id.
// - The task-bar entry carries the application's title, not the window's caption, so it belongs
//   to an application window of its own: an empty, zero-size top-level window that owns the
//   forms. Minimising a form minimises the application window instead, hiding the forms until it
//   is restored; launching minimised shows only that window until the user restores it.
#include <windows.h>
// windows.h names CreateWindowW this way; the layer's interface has a member of that name.
#undef CreateWindow

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "forms/backend.h"
#include "readings/win32/utf16.h"

namespace velmorin::forms {
namespace {

using readings::win32::ToUtf16;
using readings::win32::ToUtf8;

constexpr wchar_t kFormClass[] = L"VelmorinForm";
constexpr wchar_t kApplicationClass[] = L"VelmorinApplication";
constexpr wchar_t kMessageClass[] = L"VelmorinMessages";
constexpr int kIconResource = 1;  // the resource script's ICON

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

Modifiers HeldModifiers() {
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

Key KeyOf(WPARAM virtual_key) {
  switch (virtual_key) {
    case VK_RETURN:
      return Key::Enter;
    case VK_SPACE:
      return Key::Space;
    case VK_ESCAPE:
      return Key::Escape;
    default:
      return Key::Other;
  }
}

class Win32Platform;
Win32Platform& ThePlatform();

// Fonts are made once per description and kept for the life of the process: the controls of a
// window all share the same two.
class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache() {
    for (auto& [key, font] : fonts_) DeleteObject(font);
  }

  HFONT Get(const Font& font) {
    const auto key = std::make_tuple(font.name, font.height, font.style);
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    LOGFONTW description{};
    description.lfHeight = -font.height;  // negative: the character height, without leading
    description.lfWeight = font.style == FontStyle::Bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = DEFAULT_QUALITY;
    // A missing family is replaced by the font mapper with the closest one at the same height.
    ToUtf16(font.name).copy(description.lfFaceName, LF_FACESIZE - 1);
    HFONT handle = CreateFontIndirectW(&description);
    if (handle == nullptr) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts_.emplace(key, handle);
    return handle;
  }

 private:
  std::map<std::tuple<std::string, int, FontStyle>, HFONT> fonts_;
};

// ---- Controls ----

class Win32Control {
 public:
  Win32Control(HWND parent, const wchar_t* window_class, DWORD style) {
    handle_ = CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                              parent, nullptr, Instance(), nullptr);
  }
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;
  ~Win32Control() {
    if (handle_ != nullptr) DestroyWindow(handle_);
  }

  HWND Handle() const { return handle_; }

  void Bounds(const Rect& bounds) {
    SetWindowPos(handle_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void Text(const std::string& text) { SetWindowTextW(handle_, ToUtf16(text).c_str()); }
  void UseFont(const Font& font);

 private:
  HWND handle_ = nullptr;
};

class Win32Label final : public LabelPeer {
 public:
  explicit Win32Label(HWND parent) : control_(parent, L"STATIC", SS_LEFT | SS_NOPREFIX) {}
  void SetBounds(const Rect& bounds) override { control_.Bounds(bounds); }
  void SetText(const std::string& text) override { control_.Text(text); }
  void SetFont(const Font& font) override { control_.UseFont(font); }

 private:
  Win32Control control_;
};

class Win32Button final : public ButtonPeer {
 public:
  Win32Button(HWND parent, ButtonEvents& events)
      : control_(parent, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON), events_(events) {
    SetWindowLongPtrW(control_.Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    native_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        control_.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Button::Procedure)));
  }
  ~Win32Button() override {
    SetWindowLongPtrW(control_.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(native_));
  }

  void SetBounds(const Rect& bounds) override { control_.Bounds(bounds); }
  void SetText(const std::string& text) override { control_.Text(text); }
  void SetFont(const Font& font) override { control_.UseFont(font); }
  void SetFocus() override { ::SetFocus(control_.Handle()); }

  static Win32Button* From(HWND handle) {
    return reinterpret_cast<Win32Button*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  }
  void OnClicked() { events_.Clicked(); }

 private:
  static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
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

  LRESULT OnKeyDown(HWND handle, UINT message, WPARAM w, LPARAM l) {
    if (events_.KeyPressed(KeyOf(w), HeldModifiers())) {
      swallowed_key_ = w;
      return 0;
    }
    return CallWindowProcW(native_, handle, message, w, l);
  }

  // The key-up and character of a key the layer took must not reach the native button either:
  // a space going up would press it a second time.
  LRESULT OnKeyFollowUp(HWND handle, UINT message, WPARAM w, LPARAM l) {
    if (swallowed_key_ != 0) {
      if (message == WM_KEYUP && w == swallowed_key_) swallowed_key_ = 0;
      return 0;
    }
    return CallWindowProcW(native_, handle, message, w, l);
  }

  Win32Control control_;
  ButtonEvents& events_;
  WNDPROC native_ = nullptr;
  WPARAM swallowed_key_ = 0;
};

// ---- Windows ----

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

class Win32Window final : public WindowPeer {
 public:
  explicit Win32Window(WindowEvents& events);
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;
  ~Win32Window() override {
    if (handle_ != nullptr) DestroyWindow(handle_);
  }

  void SetCaption(const std::string& caption) override {
    SetWindowTextW(handle_, ToUtf16(caption).c_str());
  }
  void SetIcon() override;
  void SetInnerSize(Size inner) override;
  Margins Frame() const override;
  void MoveTo(Point outer) override {
    SetWindowPos(handle_, nullptr, GetSystemMetrics(SM_XVIRTUALSCREEN) + outer.x,
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + outer.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void Show(WindowState state) override;
  void Hide() override { ShowWindow(handle_, SW_HIDE); }
  void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) override;
  std::unique_ptr<LabelPeer> CreateLabel() override {
    return std::make_unique<Win32Label>(handle_);
  }
  std::unique_ptr<ButtonPeer> CreateButton(ButtonEvents& events) override {
    return std::make_unique<Win32Button>(handle_, events);
  }
  std::optional<int> PixelsPerInch() const override { return static_cast<int>(Dpi()); }
  std::optional<Size> ScrollBarThickness() const override {
    const UINT dpi = Dpi();
    return Size{GetSystemMetricsForDpi(SM_CXVSCROLL, dpi),
                GetSystemMetricsForDpi(SM_CYHSCROLL, dpi)};
  }

  static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l);

 private:
  UINT Dpi() const { return GetDpiForWindow(handle_); }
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
  LRESULT OnDpiChanged(WPARAM w, LPARAM l);
  LRESULT OnSettingChange(WPARAM w, LPARAM l);
  LRESULT OnSystemCommand(WPARAM w, LPARAM l);

  WindowEvents& events_;
  HWND handle_ = nullptr;
  Size reported_;
  WindowState state_ = WindowState::Normal;
  bool setting_scroll_bars_ = false;
};

class Win32Timer;

// A WM_TIMER already taken from the queue may still arrive for a timer stopped meanwhile; only
// the timers armed now are ticked.
std::set<const Win32Timer*>& ArmedTimers() {
  static std::set<const Win32Timer*> armed;
  return armed;
}

class Win32Timer final : public TimerPeer {
 public:
  Win32Timer(HWND messages, TimerEvents& events) : messages_(messages), events_(events) {}
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;
  ~Win32Timer() override { Stop(); }

  bool Start(unsigned interval_ms) override {
    armed_ = SetTimer(messages_, Id(), interval_ms, nullptr) != 0;
    if (armed_) ArmedTimers().insert(this);
    return armed_;
  }
  void Stop() override {
    if (armed_) KillTimer(messages_, Id());
    ArmedTimers().erase(this);
    armed_ = false;
  }
  static void Tick(WPARAM id) {
    const auto* timer = reinterpret_cast<const Win32Timer*>(id);
    if (ArmedTimers().contains(timer)) timer->events_.Tick();
  }

 private:
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
  HWND messages_;
  TimerEvents& events_;
  bool armed_ = false;
};

// ---- The platform ----

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;
  ~Win32Platform() override;

  std::unique_ptr<WindowPeer> CreateWindow(WindowEvents& events) override {
    return std::make_unique<Win32Window>(events);
  }
  std::unique_ptr<TimerPeer> CreateTimer(TimerEvents& events) override {
    return std::make_unique<Win32Timer>(messages_, events);
  }

  int PixelsPerInch() const override;
  int TextHeight(const Font& font) const override;
  Size TextExtent(const Font& font, const std::string& text) const override;
  Size VirtualScreenSize() const override {
    return {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }
  Size ScrollBarThickness() const override {
    const UINT dpi = GetDpiForSystem();
    return {GetSystemMetricsForDpi(SM_CXVSCROLL, dpi), GetSystemMetricsForDpi(SM_CYHSCROLL, dpi)};
  }

  int LaunchShowCommand() const override {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWNORMAL;
  }
  void SetApplicationTitle(const std::string& title) override {
    SetWindowTextW(application_window_, ToUtf16(title).c_str());
  }
  void MinimizeApplication() override;

  void RunLoop(ApplicationEvents& application) override;
  void Quit() override {
    quit_ = true;
    PostQuitMessage(0);
  }

  void ErrorBox(const std::string& caption, const std::string& text) override {
    MessageBoxW(GetActiveWindow(), ToUtf16(text).c_str(), ToUtf16(caption).c_str(),
                MB_OK | MB_ICONERROR);
  }
  void FatalErrorBox(const std::string& caption, const std::string& text) override {
    MessageBoxW(nullptr, ToUtf16(text).c_str(), ToUtf16(caption).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
  }
  std::string ModuleName() const override;
  std::optional<std::uintptr_t> CodeAddress(const void* address) const override {
    if (address == nullptr) return std::nullopt;
    return reinterpret_cast<std::uintptr_t>(address);
  }

  HFONT FontFor(const Font& font) { return fonts_.Get(font); }
  HICON Icon(int size) const {
    return static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                         size, size, LR_DEFAULTCOLOR | LR_SHARED));
  }
  UINT TaskbarCreated() const { return taskbar_created_; }
  HWND ApplicationWindow() const { return application_window_; }
  // The task-bar entry appears with the first form shown.
  void ShowApplicationWindow() {
    if (!IsWindowVisible(application_window_)) ShowWindow(application_window_, SW_SHOWNA);
  }
  void MinimizeApplicationWindow();
  void SettingsChanged() {
    if (application_ != nullptr) application_->SettingsChanged();
  }

 private:
  static LRESULT CALLBACK MessagesProcedure(HWND handle, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK ApplicationProcedure(HWND handle, UINT message, WPARAM w, LPARAM l);
  LRESULT OnApplicationSize(HWND handle, UINT message, WPARAM w, LPARAM l);
  LRESULT OnApplicationActivate(HWND handle, UINT message, WPARAM w, LPARAM l);

  HWND messages_ = nullptr;
  HWND application_window_ = nullptr;
  std::vector<HWND> hidden_forms_;
  UINT taskbar_created_ = 0;
  ApplicationEvents* application_ = nullptr;
  bool quit_ = false;
  mutable FontCache fonts_;
};

void Win32Control::UseFont(const Font& font) {
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(ThePlatform().FontFor(font)), TRUE);
}

Win32Window::Win32Window(WindowEvents& events) : events_(events) {
  // Created hidden; the layer sizes, places and shows it.
  CreateWindowExW(0, kFormClass, L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                  ThePlatform().ApplicationWindow(), nullptr, Instance(), this);
}

void Win32Window::SetIcon() {
  SendMessageW(handle_, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(ThePlatform().Icon(GetSystemMetrics(SM_CXICON))));
  SendMessageW(handle_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(ThePlatform().Icon(GetSystemMetrics(SM_CXSMICON))));
}

Margins Win32Window::Frame() const {
  RECT outer{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&outer, kFormStyle, FALSE, 0, Dpi());
  return {-outer.left, -outer.top, outer.right, outer.bottom};
}

void Win32Window::SetInnerSize(Size inner) {
  const Margins frame = Frame();
  const Size outer{inner.width + frame.left + frame.right, inner.height + frame.top + frame.bottom};
  reported_ = inner;
  if (IsZoomed(handle_) || IsIconic(handle_)) {
    // The size to restore to; the window keeps the one it has, which ReportSize then tells.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(handle_, &placement);
    placement.rcNormalPosition.right = placement.rcNormalPosition.left + outer.width;
    placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + outer.height;
    SetWindowPlacement(handle_, &placement);
    return;
  }
  SetWindowPos(handle_, nullptr, 0, 0, outer.width, outer.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::Show(WindowState state) {
  ThePlatform().ShowApplicationWindow();
  switch (state) {
    case WindowState::Normal:
      ShowWindow(handle_, IsWindowVisible(handle_) ? SW_RESTORE : SW_SHOWNORMAL);
      break;
    case WindowState::Maximized:
      ShowWindow(handle_, SW_SHOWMAXIMIZED);
      break;
    case WindowState::Minimized:
      ShowWindow(handle_, SW_SHOWNORMAL);
      ThePlatform().MinimizeApplicationWindow();
      break;
  }
  state_ = state;
  UpdateWindow(handle_);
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

Size Win32Window::Inner() const {
  RECT client;
  GetClientRect(handle_, &client);
  Size inner{client.right, client.bottom};
  const LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
  const UINT dpi = Dpi();
  if ((style & WS_VSCROLL) != 0) inner.width += GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);
  if ((style & WS_HSCROLL) != 0) inner.height += GetSystemMetricsForDpi(SM_CYHSCROLL, dpi);
  return inner;
}

void Win32Window::ReportSize() {
  if (setting_scroll_bars_) return;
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
    case WM_DPICHANGED:
      return self->OnDpiChanged(w, l);
    case WM_SETTINGCHANGE:
      return self->OnSettingChange(w, l);
    case WM_SYSCOMMAND:
      return self->OnSystemCommand(w, l);
    case WM_NCDESTROY:
      SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
      self->handle_ = nullptr;
      return DefWindowProcW(handle, message, w, l);
    default:
      // A registered message has no constant to switch on.
      if (message == ThePlatform().TaskbarCreated()) return self->OnSettingChange(w, l);
      return DefWindowProcW(handle, message, w, l);
  }
}

LRESULT Win32Window::OnSize(WPARAM kind) {
  const WindowState state = kind == SIZE_MAXIMIZED   ? WindowState::Maximized
                            : kind == SIZE_MINIMIZED ? WindowState::Minimized
                                                     : WindowState::Normal;
  if (state != state_ && IsWindowVisible(handle_)) {
    state_ = state;
    events_.StateChanged(state);
  }
  if (state != WindowState::Minimized) ReportSize();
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

// Only the place of the suggested rectangle is taken: the layer works out the window's size for
// the new density. A maximised window fills the new monitor as suggested; the layer's size is
// then the one it returns to.
LRESULT Win32Window::OnDpiChanged(WPARAM w, LPARAM l) {
  const RECT& suggested = *reinterpret_cast<const RECT*>(l);
  if (IsZoomed(handle_)) {
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Windows gives the same density for both directions; the vertical one is what fonts follow.
  events_.DensityChanged(HIWORD(w));
  ReportSize();
  return 0;
}

// A form is minimised by minimising the application, which hides its forms.
LRESULT Win32Window::OnSystemCommand(WPARAM w, LPARAM l) {
  if ((w & 0xFFF0) == SC_MINIMIZE) {
    ThePlatform().MinimizeApplicationWindow();
    return 0;
  }
  return DefWindowProcW(handle_, WM_SYSCOMMAND, w, l);
}

LRESULT Win32Window::OnSettingChange(WPARAM w, LPARAM l) {
  ThePlatform().SettingsChanged();
  return DefWindowProcW(handle_, WM_SETTINGCHANGE, w, l);
}

Win32Platform::Win32Platform() {
  const HINSTANCE instance = Instance();
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = &Win32Window::Procedure;
  form.hInstance = instance;
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = kFormClass;
  form.hIcon = Icon(GetSystemMetrics(SM_CXICON));
  form.hIconSm = Icon(GetSystemMetrics(SM_CXSMICON));
  RegisterClassExW(&form);

  WNDCLASSEXW application = form;
  application.lpfnWndProc = &Win32Platform::ApplicationProcedure;
  application.lpszClassName = kApplicationClass;
  RegisterClassExW(&application);

  WNDCLASSEXW messages{};
  messages.cbSize = sizeof messages;
  messages.lpfnWndProc = &Win32Platform::MessagesProcedure;
  messages.hInstance = instance;
  messages.lpszClassName = kMessageClass;
  RegisterClassExW(&messages);
  messages_ = CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                              nullptr);
  // Zero-size, so that only its task-bar entry is ever seen; in the middle of the screen, so that
  // the system's minimise and restore animations start and end near the window.
  application_window_ =
      CreateWindowExW(0, kApplicationClass, ToUtf16(ModuleName()).c_str(),
                      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                      GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                      nullptr, nullptr, instance, this);

  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
}

Win32Platform::~Win32Platform() {
  if (application_window_ != nullptr) DestroyWindow(application_window_);
  if (messages_ != nullptr) DestroyWindow(messages_);
}

// The primary monitor's density, where new windows open; shcore's GetDpiForMonitor is looked up
// at run time, so that the program needs no DLL beyond user32 for it. Otherwise the system's.
int Win32Platform::PixelsPerInch() const {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto get_dpi_for_monitor = [] {
    const HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore == nullptr ? nullptr
                             : reinterpret_cast<GetDpiForMonitorFunction>(reinterpret_cast<void*>(
                                   GetProcAddress(shcore, "GetDpiForMonitor")));
  }();
  if (get_dpi_for_monitor != nullptr) {
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    UINT x = 0;
    UINT y = 0;
    const HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (SUCCEEDED(get_dpi_for_monitor(primary, kEffectiveDpi, &x, &y)) && y != 0) {
      return static_cast<int>(y);
    }
  }
  return static_cast<int>(GetDpiForSystem());
}

int Win32Platform::TextHeight(const Font& font) const {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, fonts_.Get(font));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

Size Win32Platform::TextExtent(const Font& font, const std::string& text) const {
  const std::wstring wide = ToUtf16(text);
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, fonts_.Get(font));
  SIZE extent{0, 0};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
  if (wide.empty()) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    extent.cy = metrics.tmHeight;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {extent.cx, extent.cy};
}

// The forms go with the application; hiding them here does not wait for the system to do it.
void Win32Platform::MinimizeApplicationWindow() {
  struct Owned {
    HWND owner;
    std::vector<HWND>* forms;
  } owned{application_window_, &hidden_forms_};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM l) -> BOOL {
        const auto& o = *reinterpret_cast<Owned*>(l);
        if (GetWindow(window, GW_OWNER) == o.owner && IsWindowVisible(window)) {
          o.forms->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&owned));
  for (const HWND form : hidden_forms_) ShowWindow(form, SW_HIDE);
  ShowWindow(application_window_, SW_MINIMIZE);
}

void Win32Platform::MinimizeApplication() { ShowWindow(application_window_, SW_SHOWMINNOACTIVE); }

void Win32Platform::RunLoop(ApplicationEvents& application) {
  application_ = &application;
  MSG message;
  while (!quit_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  application_ = nullptr;
}

std::string Win32Platform::ModuleName() const {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  const std::size_t slash = path.find_last_of(L"\\/");
  return ToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

LRESULT CALLBACK Win32Platform::MessagesProcedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_TIMER:
      Win32Timer::Tick(w);
      return 0;
    default:
      return DefWindowProcW(handle, message, w, l);
  }
}

// Messages arrive while the platform is still being made, so the instance travels with the
// window, as with the forms.
LRESULT CALLBACK Win32Platform::ApplicationProcedure(HWND handle, UINT message, WPARAM w,
                                                     LPARAM l) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        handle, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(handle, message, w, l);
  switch (message) {
    case WM_SIZE:
      return self->OnApplicationSize(handle, message, w, l);
    case WM_ACTIVATE:
      return self->OnApplicationActivate(handle, message, w, l);
    case WM_CLOSE:
      // Closing the task-bar entry ends the program, as closing its window would.
      self->Quit();
      return 0;
    default:
      return DefWindowProcW(handle, message, w, l);
  }
}

// Restoring the application shows the forms it hid, and the layer shows the main form where it was
// never shown yet (launched minimised).
LRESULT Win32Platform::OnApplicationSize(HWND handle, UINT message, WPARAM w, LPARAM l) {
  if (w == SIZE_RESTORED) {
    std::vector<HWND> forms;
    forms.swap(hidden_forms_);
    for (const HWND form : forms) {
      if (IsWindow(form)) ShowWindow(form, SW_SHOW);
    }
    if (application_ != nullptr) application_->Restored();
  }
  return DefWindowProcW(handle, message, w, l);
}

// The task-bar entry activates the application window; the form it owns takes over.
LRESULT Win32Platform::OnApplicationActivate(HWND handle, UINT message, WPARAM w, LPARAM l) {
  const LRESULT result = DefWindowProcW(handle, message, w, l);
  if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0) {
    const HWND form = GetLastActivePopup(handle);
    if (form != handle && IsWindowVisible(form)) SetActiveWindow(form);
  }
  return result;
}

Win32Platform& ThePlatform() {
  static Win32Platform platform;
  return platform;
}

}  // namespace

Platform& NativePlatform() { return ThePlatform(); }

}  // namespace velmorin::forms
