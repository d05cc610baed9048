#include "forms/win32/win32_api.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "forms/backend.h"
#include "forms/win32/win32_backend.h"
#include "winapi/utf16.h"

// The Win32 backend on its own, driven through the backend interface with recording sinks: what
// reaches the layer from the system's messages, and what the layer's calls do to the windows.
namespace velmorin::forms {
namespace {

struct RecordingWindow final : WindowEvents {
  void CloseRequested() override { ++closes; }
  void Destroyed() override {}
  void Resized(Size inner) override { sizes.push_back(inner); }
  void Scrolled(Orientation, int) override { ++scrolls; }
  void Activated() override {}
  void FrameChanged(Margins) override {}
  // The design's inner area scaled by the density alone.
  Size InnerSizeFor(int pixels_per_inch) override {
    return {MulDiv(377, pixels_per_inch, 96), MulDiv(91, pixels_per_inch, 96)};
  }
  void DensityChanged(int pixels_per_inch, Size inner) override {
    densities.push_back(pixels_per_inch);
    density_sizes.push_back(inner);
  }
  int closes = 0;
  std::vector<int> densities;
  std::vector<Size> density_sizes;
  int scrolls = 0;
  std::vector<Size> sizes;
};

enum class KeyHandling { Takes, Leaves };

struct RecordingButton final : ButtonEvents {
  explicit RecordingButton(KeyHandling keys_handled) : handling(keys_handled) {}
  void Clicked() override { ++clicks; }
  bool KeyPressed(Key key, Modifiers) override {
    keys.push_back(key);
    return handling == KeyHandling::Takes;
  }
  const KeyHandling handling;
  int clicks = 0;
  std::vector<Key> keys;
};

struct RecordingApplication final : ApplicationEvents {
  void SettingsChanged() override { ++settings_changes; }
  void Restored() override {}
  int settings_changes = 0;
};

// At its first tick announces a change of settings and a restart of the task bar, as the system
// does (WM_SETTINGCHANGE cannot be posted), and arms the one-shot timer again; at its second,
// ends the loop.
struct AnnouncingTimer final : TimerEvents {
  void Tick() override {
    if (++ticks == 1) {
      SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
      SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
      EXPECT_TRUE(timer->Start(200));
    } else {
      NativeBackend().Quit();
    }
  }
  HWND window = nullptr;
  TimerPeer* timer = nullptr;
  int ticks = 0;
};

std::vector<HWND> OwnWindows(const wchar_t* window_class) {
  std::vector<HWND> found;
  struct Search {
    const wchar_t* window_class;
    std::vector<HWND>* found;
  } search{window_class, &found};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM l) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(l);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == s.window_class) s.found->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return found;
}

HWND Child(HWND parent, int index) {
  HWND child = GetWindow(parent, GW_CHILD);
  for (int i = 0; i < index && child != nullptr; ++i) child = GetWindow(child, GW_HWNDNEXT);
  return child;
}

TEST(Win32Backend, TheInnerSizeIsTheClientAreaAndTheFrameAddsItsOwn) {
  RecordingWindow events;
  std::unique_ptr<WindowPeer> window = NativeBackend().CreateWindow(events);
  const HWND handle = OwnWindows(L"FormWindow").back();
  window->SetInnerSize({377, 91});
  RECT client;
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, 377);
  EXPECT_EQ(client.bottom, 91);
  RECT outer;
  GetWindowRect(handle, &outer);
  ASSERT_EQ(window->Frame().state, FrameState::Known);
  const Margins frame = window->Frame().margins;
  EXPECT_EQ(outer.right - outer.left, 377 + frame.left + frame.right);
  EXPECT_EQ(outer.bottom - outer.top, 91 + frame.top + frame.bottom);
  EXPECT_GT(frame.top, frame.bottom) << "the caption is part of the frame";
  // Setting the size is the layer's own doing, not a resize to report back.
  EXPECT_TRUE(events.sizes.empty());
}

// The width and height of an icon's picture.
std::pair<LONG, LONG> IconSize(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
  BITMAP picture{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof picture, &picture);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return {picture.bmWidth, picture.bmHeight};
}

// The caption, Alt+Tab and the task bar each take the size they show, from the one 32-pixel icon.
TEST(Win32Backend, EveryWindowCarriesTheIconAtEachSizeTheSystemShows) {
  RecordingWindow events;
  std::unique_ptr<WindowPeer> window = NativeBackend().CreateWindow(events);
  for (const wchar_t* window_class : {L"FormWindow", L"FormApplication"}) {
    const HWND handle = OwnWindows(window_class).back();
    for (const auto& [index, metric] :
         {std::pair{GCLP_HICON, SM_CXICON}, std::pair{GCLP_HICONSM, SM_CXSMICON}}) {
      const int size = GetSystemMetrics(metric);
      EXPECT_EQ(IconSize(reinterpret_cast<HICON>(GetClassLongPtrW(handle, index))),
                (std::pair<LONG, LONG>(size, size)))
          << winapi::ToUtf8(window_class) << " at " << size << " px";
    }
  }
}

// What a window is asked of its keyboard cues, and whether it was on screen then; every message
// goes on to the window's own procedure.
struct CueRequests {
  static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CHANGEUISTATE) asked.emplace_back(w, IsWindowVisible(handle) != FALSE);
    return CallWindowProcW(original, handle, message, w, l);
  }
  static inline WNDPROC original = nullptr;
  static inline std::vector<std::pair<WPARAM, bool>> asked;
};

// The keyboard cues (the focus rectangle, the access keys' underlines) start as in the system's own
// dialogs, from the user's setting and the last input: the window asks for that once, before it
// is first on screen. Wine keeps the cues always shown whatever it is asked, so the asking is what
// can be seen here.
TEST(Win32Backend, TheKeyboardCuesAreInitialisedOnceBeforeTheWindowIsFirstShown) {
  RecordingWindow events;
  std::unique_ptr<WindowPeer> window = NativeBackend().CreateWindow(events);
  const HWND handle = OwnWindows(L"FormWindow").back();
  window->SetInnerSize({377, 91});
  CueRequests::original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CueRequests::Procedure)));
  window->Show(WindowState::Normal);
  window->Hide();
  window->Show(WindowState::Normal);
  SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CueRequests::original));
  const std::vector<std::pair<WPARAM, bool>> once{
      {MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), false}};
  EXPECT_EQ(CueRequests::asked, once);
}

TEST(Win32Backend, TextsReachTheControlsAsUnicode) {
  RecordingWindow events;
  std::unique_ptr<WindowPeer> window = NativeBackend().CreateWindow(events);
  const HWND handle = OwnWindows(L"FormWindow").back();
  window->SetCaption("Velmorin....");
  std::unique_ptr<LabelPeer> label = window->CreateLabel();
  label->SetText(" Acceso il :  mercoled\xC3\xAC 18 dicembre 2024  alle...:  09:00:00");
  wchar_t text[128] = {};
  GetWindowTextW(Child(handle, 0), text, 128);
  EXPECT_EQ(std::wstring(text),
            L" Acceso il :  mercoled\u00EC 18 dicembre 2024  alle...:  09:00:00");
  GetWindowTextW(handle, text, 128);
  EXPECT_EQ(std::wstring(text), L"Velmorin....");
}

TEST(Win32Backend, AnEmptyTextStillHasTheFontsHeight) {
  const TFont font{"Arial", 16, FontStyle::Bold};
  const Size empty = NativeBackend().TextExtent(font, "");
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, NativeBackend().LineHeight(font));
  EXPECT_GT(NativeBackend().TextExtent(font, "Label1").width, 0);
}

// The height a control's font was made with, as the control hands it out.
LONG FontHeight(HWND control) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW description{};
  if (font == nullptr || GetObjectW(font, sizeof description, &description) == 0) return 0;
  return description.lfHeight;
}

// What Windows 10 does when the window moves to a 150 % monitor: it asks the size the window
// wants there, then sends the density twice and a rectangle of that size, which the window takes.
TEST(Win32Backend, ANewDensityIsAnsweredWithTheLayersSizeAndTheSuggestedRectangleTaken) {
  RecordingWindow events;
  std::unique_ptr<WindowPeer> window = NativeBackend().CreateWindow(events);
  const HWND handle = OwnWindows(L"FormWindow").back();
  window->SetInnerSize({377, 91});
  EXPECT_EQ(window->PixelsPerInch(), std::optional<int>{static_cast<int>(GetDpiForWindow(handle))});

  SIZE answer{0, 0};
  ASSERT_TRUE(SendMessageW(handle, WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&answer)));
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, 144);
  EXPECT_EQ(answer.cx, 566 + frame.right - frame.left);  // 377 × 1.5, rounded
  EXPECT_EQ(answer.cy, 137 + frame.bottom - frame.top);  // 91 × 1.5, rounded
  EXPECT_TRUE(events.densities.empty()) << "asking changes nothing";

  RECT suggested{200, 150, 200 + answer.cx, 150 + answer.cy};
  SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT after;
  GetWindowRect(handle, &after);
  EXPECT_EQ(after.left, suggested.left);
  EXPECT_EQ(after.top, suggested.top);
  EXPECT_EQ(after.right, suggested.right);
  EXPECT_EQ(after.bottom, suggested.bottom);
  // The layer hears of the new size once, with the new density.
  RECT client;
  GetClientRect(handle, &client);
  EXPECT_EQ(events.densities, std::vector<int>{144});
  EXPECT_EQ(events.density_sizes, (std::vector<Size>{{client.right, client.bottom}}));
  EXPECT_TRUE(events.sizes.empty());
}

TEST(Win32Backend, FontsAreMadeAtTheHeightsAskedFor) {
  RecordingWindow events;
  std::unique_ptr<WindowPeer> window = NativeBackend().CreateWindow(events);
  const HWND handle = OwnWindows(L"FormWindow").back();
  std::unique_ptr<LabelPeer> label = window->CreateLabel();
  for (const int height : {16, 23, 25, 16}) {
    label->SetFont({"Arial", height, FontStyle::Bold});
    EXPECT_EQ(FontHeight(Child(handle, 0)), -height);
  }
}

TEST(Win32Backend, LaunchShowCommandsMaximiseOrMinimiseTheApplicationElseShowNormally) {
  EXPECT_EQ(win32::LaunchStateFor(SW_SHOWMAXIMIZED), WindowState::Maximized);
  EXPECT_EQ(win32::LaunchStateFor(SW_SHOWMINNOACTIVE), WindowState::Minimized);
  for (int command : {SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWNOACTIVATE, SW_SHOW,
                      SW_MINIMIZE, SW_SHOWNA, SW_SHOWDEFAULT, SW_FORCEMINIMIZE}) {
    EXPECT_EQ(win32::LaunchStateFor(command), WindowState::Normal) << command;
  }
}

TEST(Win32Backend, TheLoopDeliversSettingsKeysAndTicks) {
  Backend& backend = NativeBackend();
  RecordingWindow events;
  std::unique_ptr<WindowPeer> window = backend.CreateWindow(events);
  const HWND handle = OwnWindows(L"FormWindow").back();
  window->SetInnerSize({377, 91});
  RecordingButton taking(KeyHandling::Takes);
  RecordingButton leaving(KeyHandling::Leaves);
  std::unique_ptr<ButtonPeer> taking_button = window->CreateButton(taking);
  std::unique_ptr<ButtonPeer> leaving_button = window->CreateButton(leaving);
  taking_button->SetBounds({10, 10, 75, 25});
  leaving_button->SetBounds({100, 10, 75, 25});
  window->Show(WindowState::Normal);
  window->SetScrollBars({true, 500, 100, 0}, {false, 0, 0, 0});

  // The space a button's owner takes must not press the native button on its way up; the one it
  // leaves (Alt+Space, the system's) presses nothing either. A click still reaches the owner.
  for (const HWND button : {Child(handle, 0), Child(handle, 1)}) {
    PostMessageW(button, WM_KEYDOWN, VK_SPACE, 0x00390001);
    PostMessageW(button, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
  }
  PostMessageW(Child(handle, 1), BM_CLICK, 0, 0);
  PostMessageW(handle, WM_CLOSE, 0, 0);

  RecordingApplication application;
  AnnouncingTimer announcing;
  announcing.window = handle;
  std::unique_ptr<TimerPeer> timer = backend.CreateTimer(announcing);
  announcing.timer = timer.get();
  ASSERT_TRUE(timer->Start(200));
  backend.RunLoop(application);

  EXPECT_EQ(application.settings_changes, 2);
  EXPECT_EQ(announcing.ticks, 2);
  EXPECT_EQ(taking.keys, std::vector<Key>{Key::Space});
  EXPECT_EQ(taking.clicks, 0);
  EXPECT_EQ(leaving.keys, std::vector<Key>{Key::Space});
  EXPECT_EQ(leaving.clicks, 1) << "the click alone, not the space";
  // Closing is the layer's decision: the window is still there.
  EXPECT_EQ(events.closes, 1);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_EQ(events.scrolls, 0) << "setting the bars is no scrolling";
}

}  // namespace
}  // namespace velmorin::forms
