/*
 * Reads and drives the windows of the calling thread through plain Win32 calls, so that a test can
 * hold a backend's work against what the window manager shows. A window is named by its caption,
 * and its handle is looked up afresh for each request. Typing and clicking go as real input to the
 * foreground window, so the target is brought there first, with messages pumped meanwhile. Beside
 * this a thread timer records message boxes, dismisses them and closes menus, even while a modal
 * loop holds the thread. The timer and the window procedure reach the probe through one static
 * pointer, so only one probe may live at a time.
 */
#include "forms/win32/win32_api.h"

#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>

#include "tests/forms/contract/probe.h"
#include "winapi/utf16.h"

// Win32 seen through its windows, in this process under Wine: places, sizes, bars and texts as
// the window manager holds them, text drawn by GDI into a picture of the probe's own, the user's
// keys and clicks typed as input (SendInput, to the foreground window), boxes and menus found
// among the thread's windows. Wine runs every monitor at one density and never moves a window to
// another: the probe sends the messages Windows sends when it does.
namespace velmorin::forms::contract {
namespace {

using namespace std::chrono_literals;

std::wstring ClassName(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// For a window of this process the call sends WM_GETTEXT, so it reads a control's text as well as
// a caption. Longer texts are cut to 511 units.
std::string Text(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return winapi::ToUtf8(text);
}

// Finds top-level windows only, hidden ones included; controls inside a window are reached through
// GetWindow instead.
std::vector<HWND> ThreadWindows(const wchar_t* window_class) {
  struct Search {
    const wchar_t* window_class;
    std::vector<HWND> found;
  } search{window_class, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM l) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(l);
        if (ClassName(window) == s.window_class) s.found.push_back(window);
        // FALSE would end the enumeration at this window.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Only appends: nothing is typed until the caller hands the whole vector to SendInput. Flags of 0
// press the key, KEYEVENTF_KEYUP releases it.
void Press(WORD key, DWORD flags, std::vector<INPUT>& inputs) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = flags;
  inputs.push_back(input);
}

// A click of the left button at a point of the virtual screen, as the mouse makes it. Each of
// the three carries the point: Wine also follows the X server's pointer, which may still lie
// elsewhere, and a release taken there is no click.
void ClickAt(POINT at) {
  // The virtual screen begins at negative coordinates when a monitor lies left of or above the
  // primary one, so its origin has to be taken off the point.
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT inputs[3] = {};
  const DWORD buttons[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
  for (int i = 0; i < 3; ++i) {
    inputs[i].type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the virtual screen. With left 0 and width 1920, x
    // 960 becomes 32785 and the last pixel, 1919, becomes exactly 65535. MulDiv keeps the product
    // in 64 bits and rounds.
    inputs[i].mi.dx = MulDiv(at.x - left, 65535, width - 1);
    inputs[i].mi.dy = MulDiv(at.y - top, 65535, height - 1);
    inputs[i].mi.dwFlags =
        buttons[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  }
  // One call for all three keeps other input from coming in between.
  SendInput(3, inputs, sizeof(INPUT));
}

// Turns screen coordinates into a place counted from the virtual screen's corner. With that corner
// at -1920, a window from -1900 to -1100 lies at 20 and is 800 wide.
Rect Relative(const RECT& r) {
  return {r.left - GetSystemMetrics(SM_XVIRTUALSCREEN), r.top - GetSystemMetrics(SM_YVIRTUALSCREEN),
          r.right - r.left, r.bottom - r.top};
}

std::optional<SCROLLBARINFO> BarInfo(HWND window, Orientation orientation) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  const LONG object = orientation == Orientation::Horizontal ? OBJID_HSCROLL : OBJID_VSCROLL;
  if (!GetScrollBarInfo(window, object, &info)) return std::nullopt;
  // The first state describes the bar as a whole, the others its parts. A window can own a bar
  // that is hidden at the moment; a bar that is merely disabled still counts as shown.
  if ((info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) != 0) {
    return std::nullopt;
  }
  return info;
}

// To be made, used and destroyed on the thread that owns the windows: the enumeration, the timer,
// the message queue and the focus are all seen per thread.
class Win32Probe final : public Probe {
 public:
  Win32Probe() : backend_(NativeBackend()) {
    // Procedure and Watch are static callbacks that are handed no object, so this is their way to
    // the probe.
    the_probe = this;
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = &Win32Probe::Procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"ContractProbe";
    // The class is not unregistered afterwards. For a later probe in the same process this call
    // fails, and its window is made from the class already there.
    RegisterClassExW(&description);
    window_ = CreateWindowExW(0, L"ContractProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // A thread timer runs inside every loop of the thread, the boxes' and the menus' too.
    watch_ = SetTimer(nullptr, 0, 20, &Win32Probe::Watch);
  }
  // The pointer is cleared last, since DestroyWindow still calls Procedure. Posted work that has
  // not run by then is dropped.
  ~Win32Probe() override {
    KillTimer(nullptr, watch_);
    DestroyWindow(window_);
    the_probe = nullptr;
  }

  // A text gives the reason an ability is missing; no value means the probe has it. Some methods
  // behind missing abilities are empty, such as HoldFrames and DestroyFromOutside, so a test has
  // to ask here first.
  std::optional<std::string> Lacks(Ability ability) override {
    switch (ability) {
      case Ability::HoldFrames:
        return "Windows knows a window's frame from its style and density as soon as it is made";
      case Ability::DestroyFromOutside:
        return "Windows lets no other program destroy a window";
      case Ability::SubstituteFonts:
        return "the Win32 backend leaves a missing family to Windows' font mapper";
      case Ability::ApplicationIcon:
        return "Windows takes the icon from the executable: the backend leaves it undone";
      case Ability::StandardError:
        return "a Windows program with windows has no console";
      // A newly added ability counts as present until it gets a case above.
      default:
        return std::nullopt;
    }
  }

  Backend& TheBackend() override { return backend_; }

  // Each item gets one message, and Procedure runs one item per message, in the order posted. Any
  // loop of the thread may run it, a modal one too. The queue has no lock, so this is for the
  // probe's own thread.
  void Post(std::function<void()> work) override {
    posted_.push_back(std::move(work));
    PostMessageW(window_, WM_APP, 0, 0);
  }

  // Pumps messages until the condition holds. The condition is tested before the clock, so a zero
  // timeout still tests it, and again only once the queue is empty. Posted work, timers and input
  // are all handled in here, so callers must expect windows to change during the call.
  bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= end) return condition();
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The loop's to end, as every modal loop leaves it.
        if (message.message == WM_QUIT) {
          // PeekMessageW has already removed the quit message, so it is posted again with its exit
          // code for the outer loop.
          PostQuitMessage(static_cast<int>(message.wParam));
          return condition();
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      // Sleeps until a message arrives, but at most 5 ms, because a condition may come true
      // without any message.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
  }
  std::uint64_t UptimeMs() override { return GetTickCount64(); }

  // The monitors put together.
  Size VirtualScreen() override {
    // UnionRect ignores an empty rectangle, so this start adds nothing. Monitors of 1920x1080 and,
    // to its right, 1280x1024 give 3200x1080.
    RECT all{0, 0, 0, 0};
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT monitor, LPARAM l) -> BOOL {
          UnionRect(reinterpret_cast<RECT*>(l), reinterpret_cast<RECT*>(l), monitor);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return {all.right - all.left, all.bottom - all.top};
  }
  int PixelsPerInch() override {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
  }
  bool ProgramsPlaceWindows() override { return true; }
  bool MayShowWindowsElsewhere() override { return false; }

  bool Shown(const Named& window) override { return IsWindowVisible(WindowOf(window)) != FALSE; }
  bool Maximized(const Named& window) override { return IsZoomed(WindowOf(window)) != FALSE; }
  std::string Caption(const Named& window) override { return Text(WindowOf(window)); }
  Rect OuterBounds(const Named& window) override {
    RECT outer;
    GetWindowRect(WindowOf(window), &outer);
    return Relative(outer);
  }
  // The client area and the scroll bars shown beside it.
  Rect InnerBounds(const Named& window) override {
    const HWND handle = WindowOf(window);
    RECT client;
    GetClientRect(handle, &client);
    // Scroll bar rectangles are in screen coordinates, so the client area must be mapped to the
    // screen before they are joined. A client area ending at 483 with a bar from 483 to 500 then
    // ends at 500.
    MapWindowPoints(handle, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (const auto bar = BarInfo(handle, Orientation::Vertical)) {
      client.right = bar->rcScrollBar.right;
    }
    if (const auto bar = BarInfo(handle, Orientation::Horizontal)) {
      client.bottom = bar->rcScrollBar.bottom;
    }
    return Relative(client);
  }
  int WindowPixelsPerInch(const Named& window) override {
    const HWND handle = WindowOf(window);
    // A density sent by ChangeDensity goes first, as the system's own answer does not follow it.
    if (const auto sent = densities_.find(handle); sent != densities_.end()) return sent->second;
    return static_cast<int>(GetDpiForWindow(handle));
  }
  // Lists the direct children in the order Child counts them, so a position in this list is the
  // index that Ink and DrawnFamily take. Places are relative to the window's client area.
  std::vector<NativeControl> Controls(const Named& window) override {
    std::vector<NativeControl> controls;
    const HWND handle = WindowOf(window);
    for (HWND child = GetWindow(handle, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      RECT place;
      GetWindowRect(child, &place);
      MapWindowPoints(nullptr, handle, reinterpret_cast<POINT*>(&place), 2);
      controls.push_back(
          {Text(child),
           {place.left, place.top, place.right - place.left, place.bottom - place.top}});
    }
    return controls;
  }
  // Drawn by GDI in the control's own font, black on white, in a picture of the probe's own.
  Size Ink(const Named& window, std::size_t control) override {
    const HWND child = Child(window, control);
    const std::wstring text = winapi::ToUtf16(Text(child));
    constexpr int kWidth = 4000;
    constexpr int kHeight = 200;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = kWidth;
    // A negative height puts the top row first in memory, so that y counts downwards in the scan
    // below.
    format.bmiHeader.biHeight = -kHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP picture = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old_picture = SelectObject(dc, picture);
    // The font still belongs to the control and is only borrowed, so it is not deleted below. A
    // control with no font set answers null, and the DC keeps its default font.
    const HGDIOBJ old_font =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
    RECT box{0, 0, kWidth, kHeight};
    // Without this the picture would start out black and black text could not be told from it.
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // GDI may hold drawing calls back in a batch; they must be carried out before the bits are
    // read directly.
    GdiFlush();
    Size ink;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t pixel = pixels[y * kWidth + x];
        // The darkest of the three channels decides, so coloured edges from font smoothing count
        // too. Channels of 255, 255 and 176 are ink; a light grey of 200 in each is not.
        const bool inked =
            std::min({pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF}) < 192;
        if (inked) {
          // The extent is measured from the picture's corner, blank space before the first letter
          // included. A farthest inked pixel at x 11 and y 7 gives 12 by 8.
          ink.width = std::max(ink.width, x + 1);
          ink.height = std::max(ink.height, y + 1);
        }
      }
    }
    // The old objects go back first, because a bitmap still selected into a DC cannot be deleted.
    SelectObject(dc, old_font);
    SelectObject(dc, old_picture);
    DeleteObject(picture);
    DeleteDC(dc);
    return ink;
  }
  std::string DrawnFamily(const Named& window, std::size_t control) override {
    const HWND child = Child(window, control);
    const HDC dc = GetDC(child);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    // Gives the face GDI really chose for the font, which differs from the requested family when
    // that one is missing.
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    return winapi::ToUtf8(face);
  }
  NativeScrollBar ScrollBarOf(const Named& window, Orientation orientation) override {
    const HWND handle = WindowOf(window);
    const auto bar = BarInfo(handle, orientation);
    if (!bar) return {};
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    GetScrollInfo(handle, orientation == Orientation::Horizontal ? SB_HORZ : SB_VERT, &info);
    const RECT& r = bar->rcScrollBar;
    // The thickness is measured across the bar: its height when horizontal, its width when
    // vertical.
    return {true, orientation == Orientation::Horizontal ? r.bottom - r.top : r.right - r.left,
            info.nPos};
  }
  // The button must be a direct child of the window. Check boxes and radio buttons share the class
  // Button and count as well.
  bool ButtonFocused(const Named& window) override {
    const HWND focused = GetFocus();
    return focused != nullptr && GetParent(focused) == WindowOf(window) &&
           ClassName(focused) == L"Button";
  }
  std::vector<NativeIcon> Icons(const Named& /*window*/) override { return {}; }

  void Type(const Named& window, Typed key, Modifiers modifiers) override {
    // SendInput has no target window; the keys go wherever the foreground is, so this must come
    // first.
    ToForeground(WindowOf(window));
    const WORD virtual_key = key == Typed::Enter   ? VK_RETURN
                             : key == Typed::Space ? VK_SPACE
                                                   : VK_ESCAPE;
    std::vector<WORD> held;
    if (modifiers.shift) held.push_back(VK_SHIFT);
    if (modifiers.control) held.push_back(VK_CONTROL);
    if (modifiers.alt) held.push_back(VK_MENU);
    std::vector<INPUT> inputs;
    for (const WORD modifier : held) Press(modifier, 0, inputs);
    Press(virtual_key, 0, inputs);
    Press(virtual_key, KEYEVENTF_KEYUP, inputs);
    // Modifiers are released in reverse order. Shift and Alt with Space gives Shift down, Alt
    // down, Space down, Space up, Alt up, Shift up.
    for (auto it = held.rbegin(); it != held.rend(); ++it) Press(*it, KEYEVENTF_KEYUP, inputs);
    // The keys are only queued here. The caller has to pump messages, as Wait does, before the
    // window sees them.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }
  void ClickButton(const Named& window) override {
    const HWND handle = WindowOf(window);
    ToForeground(handle);
    for (HWND child = GetWindow(handle, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if (ClassName(child) != L"Button") continue;
      RECT place;
      GetWindowRect(child, &place);
      ClickAt({(place.left + place.right) / 2, (place.top + place.bottom) / 2});
    }
  }
  // As the close box and the window's menu ask.
  void RequestClose(const Named& window) override {
    // Posted rather than sent, so the call returns before the window answers, even if it answers
    // with a modal box.
    PostMessageW(WindowOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  // As a drag of the frame leaves the window.
  void Resize(const Named& window, Size inner) override {
    const HWND handle = WindowOf(window);
    // The rectangle grows outwards from the inner size, so left and top turn negative. With a
    // frame of 8 and 31 at the top, 300x200 becomes -8, -31, 308, 208, hence 316x239. Scroll bars
    // are not added: they take their room from the inner size, as InnerBounds counts it.
    RECT outer{0, 0, inner.width, inner.height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_EXSTYLE)));
    SetWindowPos(handle, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A click on the arrow at the bar's far end.
  void ScrollOn(const Named& window, Orientation orientation) override {
    const HWND handle = WindowOf(window);
    ToForeground(handle);
    const auto bar = BarInfo(handle, orientation);
    if (!bar) throw std::runtime_error("no scroll bar shown");
    const RECT& r = bar->rcScrollBar;
    // Half the arrow's length leads to its middle: with a right edge at 500 and an arrow of 17,
    // the click lands at 492.
    const int arrow = bar->dxyLineButton / 2;
    ClickAt(orientation == Orientation::Horizontal
                ? POINT{r.right - arrow, (r.top + r.bottom) / 2}
                : POINT{(r.left + r.right) / 2, r.bottom - arrow});
  }
  void DestroyFromOutside(const Named& /*window*/) override {}
  void ActivateAgain(const Named& window) override {
    const HWND handle = WindowOf(window);
    // A second window of this thread takes the activation away, so that the form really loses it
    // and gains it back.
    const HWND another =
        CreateWindowExW(0, L"ContractProbe", L"Another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                        0, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ToForeground(another);
    ToForeground(handle);
    // Destroyed only once the form is in front again, so that its end does not itself move the
    // activation.
    DestroyWindow(another);
  }
  // As a control panel announces a change of the regional settings, to every top-level window.
  void ChangeSettings() override {
    DWORD_PTR result = 0;
    // Waits for the windows' answers, up to two seconds for each, and passes over those that hang.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                        SMTO_ABORTIFHUNG, 2000, &result);
  }
  // As the task bar restores the entry.
  void RestoreApplication() override {
    PostMessageW(ApplicationWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  std::string ApplicationTitle() override { return Text(ApplicationWindow()); }
  // As Windows 10 moves a window to a monitor of another density: it asks the size the window
  // takes there, then suggests a rectangle of that size where the window is.
  void ChangeDensity(const Named& window, int pixels_per_inch) override {
    const HWND handle = WindowOf(window);
    densities_[handle] = pixels_per_inch;
    SIZE size{0, 0};
    RECT suggested;
    GetWindowRect(handle, &suggested);
    // A window that answers zero has set no size, and the suggestion stays its present rectangle.
    // With a left edge at 100 and an answered width of 600, the right edge becomes 700.
    if (SendMessageW(handle, WM_GETDPISCALEDSIZE, static_cast<WPARAM>(pixels_per_inch),
                     reinterpret_cast<LPARAM>(&size))) {
      suggested.right = suggested.left + size.cx;
      suggested.bottom = suggested.top + size.cy;
    }
    const auto dpi = static_cast<WORD>(pixels_per_inch);
    // Both halves of the parameter carry the density, across and down. The message is sent, so the
    // window has dealt with it when this returns.
    SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  }
  void HoldFrames(std::chrono::milliseconds /*hold*/) override {}
  void Busy(std::chrono::milliseconds how_long) override {
    // No messages are pumped meanwhile: input, posted work and the watching timer all wait until
    // the sleep ends.
    Sleep(static_cast<DWORD>(how_long.count()));
  }

  std::vector<SeenBox> Boxes() override { return boxes_; }
  // Boxes kept open are still recorded, but Watch no longer answers them.
  void KeepBoxesOpen(bool keep) override { keep_boxes_ = keep; }
  bool BoxOpen() override {
    const std::vector<HWND> boxes = ThreadWindows(L"#32770");
    return std::any_of(boxes.begin(), boxes.end(),
                       [](HWND box) { return IsWindowVisible(box) != FALSE; });
  }
  std::string StandardErrorOf(const std::function<void()>& work) override {
    work();
    return {};
  }
  std::string ModuleName() override {
    wchar_t path[MAX_PATH] = {};
    // Goes in as the buffer's size and comes back as the path's length without the closing zero.
    DWORD length = MAX_PATH;
    QueryFullProcessImageNameW(GetCurrentProcess(), 0, path, &length);
    const std::wstring full(path, length);
    // With no separator, npos plus 1 wraps to 0 and the whole text is kept.
    return winapi::ToUtf8(full.substr(full.find_last_of(L"\\/") + 1));
  }
  // Inside the image the loader mapped for the executable, as its headers give its size.
  bool InImage(std::uintptr_t address) override {
    // A module handle is the address the image is loaded at, where its DOS header lies; that
    // header holds the offset of the NT headers.
    const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + static_cast<std::uintptr_t>(dos->e_lfanew));
    return address >= base && address < base + nt->OptionalHeader.SizeOfImage;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_APP && the_probe != nullptr && !the_probe->posted_.empty()) {
      // The item leaves the queue before it runs, because it may open a modal loop that comes back
      // here for the next one.
      auto work = std::move(the_probe->posted_.front());
      the_probe->posted_.pop_front();
      work();
      return 0;
    }
    return DefWindowProcW(handle, message, w, l);
  }

  // A message box (#32770) is read and dismissed, unless boxes are kept open; the window's menu,
  // which Alt+Space opens, is closed.
  static void CALLBACK Watch(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/) {
    if (the_probe == nullptr) return;
    // Windows may give a closed box's handle to a new one, which would then pass for already seen.
    if (!IsWindow(the_probe->seen_box_)) the_probe->seen_box_ = nullptr;
    for (const HWND box : ThreadWindows(L"#32770")) {
      if (!IsWindowVisible(box)) continue;
      // The timer meets the same box again at each tick while it is open; it is recorded only the
      // first time.
      if (the_probe->seen_box_ != box) {
        wchar_t text[512] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 512);
        the_probe->boxes_.push_back({Text(box), winapi::ToUtf8(text)});
        the_probe->seen_box_ = box;
      }
      // Answers as the OK button would. Being posted, it is handled after this callback returns,
      // and a box still open at the next tick gets it again.
      if (!the_probe->keep_boxes_) PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    for (const HWND menu : ThreadWindows(L"#32768")) {
      if (IsWindowVisible(menu)) EndMenu();
    }
  }

  // With no menu left open to take the input first (Alt+Space opens the window's).
  void ToForeground(HWND window) {
    // The condition itself asks for the foreground, so the request is repeated until it is
    // granted. An open menu is closed by Watch, which runs because Wait pumps the timer's
    // messages. The result is not looked at: after five seconds the caller goes on regardless.
    Wait(
        [window] {
          const std::vector<HWND> menus = ThreadWindows(L"#32768");
          if (std::any_of(menus.begin(), menus.end(), IsWindowVisible)) return false;
          SetForegroundWindow(window);
          return GetForegroundWindow() == window;
        },
        5s);
  }

  // The caption must match exactly, and among equal captions the first one enumerated is taken.
  // Hidden windows are found too, which Shown depends on.
  HWND WindowOf(const Named& window) const {
    for (const HWND handle : ThreadWindows(L"FormWindow")) {
      if (Text(handle) == window.caption) return handle;
    }
    throw std::runtime_error("no window captioned " + window.caption);
  }
  // Counts from zero through the direct children; an index past the last one throws.
  HWND Child(const Named& window, std::size_t index) const {
    HWND child = GetWindow(WindowOf(window), GW_CHILD);
    for (std::size_t i = 0; i < index && child != nullptr; ++i) {
      child = GetWindow(child, GW_HWNDNEXT);
    }
    if (child == nullptr) throw std::runtime_error("no such control");
    return child;
  }
  static HWND ApplicationWindow() {
    const std::vector<HWND> found = ThreadWindows(L"FormApplication");
    if (found.empty()) throw std::runtime_error("no application window");
    return found.front();
  }

  static inline Win32Probe* the_probe = nullptr;
  Backend& backend_;
  HWND window_ = nullptr;
  // The system picks this number for a timer without a window, and KillTimer needs it.
  UINT_PTR watch_ = 0;
  std::deque<std::function<void()>> posted_;
  std::vector<SeenBox> boxes_;
  // The box recorded last, or null once it is gone.
  HWND seen_box_ = nullptr;
  bool keep_boxes_ = false;
  // The densities sent to each window, which Wine itself never changes.
  std::map<HWND, int> densities_;
};

}  // namespace

std::unique_ptr<Probe> MakeProbe() { return std::make_unique<Win32Probe>(); }

}  // namespace velmorin::forms::contract
