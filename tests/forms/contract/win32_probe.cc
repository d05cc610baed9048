/*
 * Finds windows by class and caption among those of the current thread, so the probe has to be
 * made and used on the thread that owns the forms. Keys, clicks and close requests are only queued
 * here; they take effect when the application's loop, a modal loop or Wait pumps messages. Posted
 * work waits in a queue that a message-only window empties one entry per message, while a timer
 * records and dismisses boxes. Both callbacks reach the probe through one static pointer, so only
 * one probe may live at a time.
 */
#include "forms/win32/win32_api.h"

#include <deque>
#include <stdexcept>
#include <string>

#include "tests/forms/contract/probe.h"
#include "winapi/utf16.h"

// Win32 seen through its windows, in this process under Wine: keys typed as a user types them
// (SendInput, to the foreground window), boxes and menus found among the thread's windows.
namespace velmorin::forms::contract {
namespace {

using namespace std::chrono_literals;

std::wstring ClassName(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Holds at most 511 characters; a longer caption comes back cut and would not match in WindowOf.
// On failure the zeroed buffer gives an empty string.
std::string Text(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return winapi::ToUtf8(text);
}

std::vector<HWND> ThreadWindows(const wchar_t* window_class) {
  struct Search {
    const wchar_t* window_class;
    std::vector<HWND> found;
  } search{window_class, {}};
  // The enumeration finishes before the call returns, so passing the address of a local is enough.
  // Callers get a finished list and may act on the windows while walking it.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM l) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(l);
        if (ClassName(window) == s.window_class) s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Only appends to the batch; nothing is typed until SendInput. With KEYEVENTF_KEYUP in flags the
// entry is a release.
void Press(WORD key, DWORD flags, std::vector<INPUT>& inputs) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = flags;
  inputs.push_back(input);
}

class Win32Probe final : public Probe {
 public:
  Win32Probe() : backend_(NativeBackend()) {
    // Set before the window and the timer exist, because their callbacks look for the probe here.
    the_probe = this;
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = &Win32Probe::Procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"ContractProbe";
    RegisterClassExW(&description);
    window_ = CreateWindowExW(0, L"ContractProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // A thread timer runs inside every loop of the thread, the boxes' and the menus' too.
    watch_ = SetTimer(nullptr, 0, 20, &Win32Probe::Watch);
  }
  ~Win32Probe() override {
    // The timer stops before the pointer is cleared; Watch and Procedure still test it for null,
    // in case a message arrives late.
    KillTimer(nullptr, watch_);
    DestroyWindow(window_);
    the_probe = nullptr;
  }

  Backend& TheBackend() override { return backend_; }

  void Post(std::function<void()> work) override {
    // The message carries no data: each WM_APP runs whatever is at the front. It is posted to a
    // window because modal loops dispatch window messages but lose those addressed to the thread.
    posted_.push_back(std::move(work));
    PostMessageW(window_, WM_APP, 0, 0);
  }

  bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= end) return condition();
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The loop's to end, as every modal loop leaves it.
        if (message.message == WM_QUIT) {
          // PeekMessageW has taken the quit message out of the queue; without posting it again the
          // application's own loop would never end.
          PostQuitMessage(static_cast<int>(message.wParam));
          return condition();
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      // Sleeps until a message arrives, but at most 5 ms, so a condition that changes without any
      // message is still noticed.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
  }

  bool Shown(const TForm& form) override { return IsWindowVisible(WindowOf(form)) != FALSE; }
  Rect OuterBounds(const TForm& form) override {
    RECT outer;
    GetWindowRect(WindowOf(form), &outer);
    return {outer.left - GetSystemMetrics(SM_XVIRTUALSCREEN),
            outer.top - GetSystemMetrics(SM_YVIRTUALSCREEN), outer.right - outer.left,
            outer.bottom - outer.top};
  }
  Size VirtualScreen() override {
    return {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }
  std::vector<NativeControl> Controls(const TForm& form) override {
    std::vector<NativeControl> controls;
    const HWND window = WindowOf(form);
    // Starts at the topmost child and goes down the stacking order; only direct children are
    // visited.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      RECT place;
      GetWindowRect(child, &place);
      // The two points are the rectangle's corners, turned from screen into client coordinates in
      // place.
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
      controls.push_back(
          {Text(child),
           {place.left, place.top, place.right - place.left, place.bottom - place.top}});
    }
    return controls;
  }
  bool ScrollBarShown(const TForm& form, Orientation orientation) override {
    const LONG_PTR style = GetWindowLongPtrW(WindowOf(form), GWL_STYLE);
    // Windows keeps these style bits in step with the bars, so the answer does not depend on the
    // window being visible.
    return (style & (orientation == Orientation::Horizontal ? WS_HSCROLL : WS_VSCROLL)) != 0;
  }
  bool ButtonFocused(const TForm& form) override {
    // GetFocus knows only this thread's focus and gives null while none of its windows has it, so
    // the form must be active.
    const HWND focused = GetFocus();
    return focused != nullptr && GetParent(focused) == WindowOf(form) &&
           ClassName(focused) == L"Button";
  }

  void Type(const TForm& form, Typed key, Modifiers modifiers) override {
    const HWND window = WindowOf(form);
    // SendInput types into whichever window is in the foreground. The request is repeated on every
    // pass, and Wait pumps the messages that activation brings.
    Wait(
        [window] {
          SetForegroundWindow(window);
          return GetForegroundWindow() == window;
        },
        5s);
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
    // Modifiers are released in reverse: Shift and Control with Enter gives Shift down, Control
    // down, Enter down, Enter up, Control up, Shift up, six inputs sent as one batch.
    for (auto it = held.rbegin(); it != held.rend(); ++it) Press(*it, KEYEVENTF_KEYUP, inputs);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }
  void ClickButton(const TForm& form) override {
    for (HWND child = GetWindow(WindowOf(form), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      // Posted, not sent: a sent click would run the handler, and a box it opens, inside this
      // call.
      if (ClassName(child) == L"Button") PostMessageW(child, BM_CLICK, 0, 0);
    }
  }
  void RequestClose(const TForm& form) override {
    PostMessageW(WindowOf(form), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  void Resize(const TForm& form, Size inner) override {
    const HWND window = WindowOf(form);
    RECT outer{0, 0, inner.width, inner.height};
    // Grows the inner size by the frame of the window's styles, without scroll bars. With a frame
    // of 8, 31, 8 and 8, an inner 400 x 100 becomes -8, -31, 408, 108, so 416 x 139 outside.
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Windows lets no other program destroy a window.
  bool DestroyFromOutside(const TForm& /*form*/) override { return false; }

  std::vector<SeenBox> Boxes() override { return boxes_; }

 private:
  static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_APP && the_probe != nullptr && !the_probe->posted_.empty()) {
      auto work = std::move(the_probe->posted_.front());
      // Taken off the queue before it runs: the work may open a modal loop that dispatches the
      // next WM_APP, which must find the next entry and not this one.
      the_probe->posted_.pop_front();
      work();
      return 0;
    }
    return DefWindowProcW(handle, message, w, l);
  }

  // A message box (#32770) is read and dismissed; the window's menu, which Alt+Space opens, is
  // closed.
  static void CALLBACK Watch(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/) {
    if (the_probe == nullptr) return;
    for (const HWND box : ThreadWindows(L"#32770")) {
      // The posted IDOK takes effect only later, so another tick may see the same box still
      // visible; its remembered handle keeps it from being recorded twice.
      if (!IsWindowVisible(box) || the_probe->dismissed_ == box) continue;
      wchar_t text[512] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 512);
      the_probe->boxes_.push_back({Text(box), winapi::ToUtf8(text)});
      the_probe->dismissed_ = box;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    for (const HWND menu : ThreadWindows(L"#32768")) {
      // An open menu runs a loop of its own and would hold up the thread until closed.
      if (IsWindowVisible(menu)) EndMenu();
    }
  }

  HWND WindowOf(const TForm& form) const {
    // The class keeps out message boxes that bear the same caption. Hidden forms are found too; of
    // several with one caption, the first enumerated is returned.
    for (const HWND window : ThreadWindows(L"FormWindow")) {
      if (Text(window) == form.Caption()) return window;
    }
    throw std::runtime_error("no window captioned " + form.Caption());
  }

  // A timer callback gets no pointer of the caller's, so the probe is reached through this.
  static inline Win32Probe* the_probe = nullptr;
  Backend& backend_;
  HWND window_ = nullptr;
  UINT_PTR watch_ = 0;
  std::deque<std::function<void()>> posted_;
  std::vector<SeenBox> boxes_;
  HWND dismissed_ = nullptr;
};

}  // namespace

std::unique_ptr<Probe> MakeProbe() { return std::make_unique<Win32Probe>(); }

}  // namespace velmorin::forms::contract
