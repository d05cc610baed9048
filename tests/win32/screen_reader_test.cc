#include <windows.h>
// After windows.h, whose types they use.
#include <oleacc.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "readings/readings.h"
#include "tests/win32/com.h"
#include "tests/win32/program.h"
#include "tests/win32/sent_texts.h"
#include "tests/win32/short_date_format.h"
#include "tests/win32/ui_automation.h"
#include "winapi/utf16.h"

// The shipped program as a screen reader meets it, from another process: through the proxies the
// system makes for its standard controls (MSAA, and UI Automation where Wine has it), through what
// those proxies depend on (the controls' classes and styles, WM_GETOBJECT, the focus), and
// through what the program's own thread sends its controls. Wine's proxies give every control one
// generic role and raise no name-change event for a static's text: neither is asserted here.
namespace velmorin::driver {
namespace {

using namespace std::chrono_literals;

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// The control's own MSAA object, asked of the control directly: Wine has no answer for the
// form's children (AccessibleChildren, OBJID_WINDOW).
HRESULT AccessibleObject(HWND control, Com<IAccessible>& accessible) {
  const HRESULT made = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                                  __uuidof(IAccessible), accessible.OutVoid());
  return SUCCEEDED(made) && accessible.get() == nullptr ? E_POINTER : made;
}

// The control's MSAA name; nothing when it has none.
std::optional<std::string> AccessibleName(HWND control) {
  Com<IAccessible> accessible;
  if (FAILED(AccessibleObject(control, accessible))) return std::nullopt;
  BSTR name = nullptr;
  if (accessible->get_accName(Self(), &name) != S_OK) return std::nullopt;
  return TakeBstr(name);
}

void WaitForLines(const Program& program) {
  const HWND uptime = program.Controls().uptime;
  ASSERT_TRUE(WaitFor([&] { return ShownSeconds(Text(uptime)).has_value(); }, 10s));
}

long long TickSeconds() { return static_cast<long long>(GetTickCount64() / 1000); }

TEST(ScreenReader, EachControlIsNamedByWhatItShows) {
  ComApartment com;
  const std::string start_before = uptime::StartInstantLine(readings::Present());
  const long long seconds_before = TickSeconds();
  Program program;
  ASSERT_NO_FATAL_FAILURE(WaitForLines(program));
  const Program::Parts parts = program.Controls();
  const std::string start_after = uptime::StartInstantLine(readings::Present());

  const std::optional<std::string> start = AccessibleName(parts.start);
  ASSERT_TRUE(start.has_value());
  // The start instant rounds to whole seconds: a reading on either side may differ by one.
  EXPECT_TRUE(*start == start_before || *start == start_after) << *start;
  EXPECT_EQ(*start, Text(parts.start));

  const std::optional<std::string> uptime = AccessibleName(parts.uptime);
  ASSERT_TRUE(uptime.has_value());
  const std::optional<long long> shown = ShownSeconds(*uptime);
  ASSERT_TRUE(shown.has_value()) << *uptime;
  EXPECT_GE(*shown, seconds_before);
  EXPECT_LE(*shown, TickSeconds());

  EXPECT_EQ(AccessibleName(parts.button), std::optional<std::string>("Chiudi"));
}

// Polled as a reader polls a line it was asked to watch: the name follows the tick count within
// its second and goes through every second, while the start line's name stays as it was.
TEST(ScreenReader, TheRunningTimesNameTakesEverySecondInTurn) {
  ComApartment com;
  Program program;
  ASSERT_NO_FATAL_FAILURE(WaitForLines(program));
  const Program::Parts parts = program.Controls();
  const std::optional<std::string> start = AccessibleName(parts.start);
  ASSERT_TRUE(start.has_value());

  std::vector<Reading> readings;
  const auto end = std::chrono::steady_clock::now() + 5500ms;
  while (std::chrono::steady_clock::now() < end) {
    const auto began = std::chrono::steady_clock::now();
    const std::optional<std::string> name = AccessibleName(parts.uptime);
    readings.push_back({name ? ShownSeconds(*name) : std::nullopt, GetTickCount64()});
    std::this_thread::sleep_until(began + 50ms);
  }

  SCOPED_TRACE(Describe(readings));
  int steps = 0;
  for (std::size_t r = 0; r < readings.size(); ++r) {
    ASSERT_TRUE(readings[r].shown.has_value());
    const auto shown_ms = static_cast<ULONGLONG>(*readings[r].shown) * 1000;
    ASSERT_LE(shown_ms, readings[r].tick_count + 200) << "ahead of the tick count";
    ASSERT_GT(shown_ms + 2000, readings[r].tick_count) << "behind the tick count";
    if (r == 0 || *readings[r].shown == *readings[r - 1].shown) continue;
    ASSERT_EQ(*readings[r].shown - *readings[r - 1].shown, 1) << "a second was skipped";
    ++steps;
  }
  EXPECT_GE(steps, 5);
  EXPECT_EQ(AccessibleName(parts.start), start);
}

std::wstring RealClass(HWND window) {
  wchar_t name[64] = {};
  RealGetWindowClassW(window, name, static_cast<UINT>(std::size(name)));
  return name;
}

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// The system's proxies are chosen by the control's real class and read its style: a static that
// draws its text as given, and a plain push button. A window that answers WM_GETOBJECT itself
// would put its own object in place of the proxy, for MSAA and for UI Automation alike.
TEST(ScreenReader, TheControlsAreTheStandardOnesTheSystemsProxiesRead) {
  Program program;
  ASSERT_NO_FATAL_FAILURE(WaitForLines(program));
  const Program::Parts parts = program.Controls();
  struct Control {
    const char* name;
    HWND window;
    const wchar_t* real_class;
  };
  const Control controls[] = {
      {"start line", parts.start, L"Static"},
      {"running time", parts.uptime, L"Static"},
      {"Chiudi", parts.button, L"Button"},
  };
  for (const Control& control : controls) {
    SCOPED_TRACE(control.name);
    EXPECT_EQ(winapi::ToUtf8(RealClass(control.window)), winapi::ToUtf8(control.real_class));
  }
  for (HWND line : {parts.start, parts.uptime}) {
    EXPECT_EQ(Style(line) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
    EXPECT_NE(Style(line) & SS_NOPREFIX, 0) << "an & in a date would mark an access key";
  }
  EXPECT_EQ(Style(parts.button) & BS_TYPEMASK, BS_PUSHBUTTON);

  for (HWND window : {program.Window(), parts.start, parts.uptime, parts.button}) {
    SCOPED_TRACE(Text(window));
    for (const LPARAM object : {static_cast<LPARAM>(OBJID_CLIENT), uia::kRootObjectId}) {
      EXPECT_EQ(SendMessageW(window, WM_GETOBJECT, 0, object), 0) << "object " << object;
    }
  }
}

// The column just past the rightmost ink in the control, in its own coordinates.
int InkEnd(HWND control) {
  RECT area;
  GetWindowRect(control, &area);
  const std::vector<bool> ink = InkColumns(area);
  for (std::size_t x = ink.size(); x > 0; --x) {
    if (ink[x - 1]) return static_cast<int>(x);
  }
  return 0;
}

// An "&" in the user's date format is a character of the date: drawn, and given to the proxy as
// it is, never taken as the mark of an access key. (Wine's proxy still takes it as one and drops it
// from the name: that is not asserted.)
TEST(ScreenReader, AnAmpersandInTheDateFormatIsDrawnAsItIs) {
  const ShortDateFormat ampersands(L"dd&MM&yyyy");
  Program program;
  ASSERT_NO_FATAL_FAILURE(WaitForLines(program));
  ASSERT_TRUE(BringToFront(program.Window()));
  const HWND start = program.Controls().start;
  const std::string line = Text(start);
  ASSERT_NE(line.find('&'), std::string::npos) << line;
  // Both ampersands taken as access-key marks would leave the ink some 20 pixels short of the
  // label, sized to the whole text; drawn, it reaches the last glyph's edge.
  RECT bounds;
  GetWindowRect(start, &bounds);
  const int width = static_cast<int>(bounds.right - bounds.left);
  EXPECT_TRUE(WaitFor([&] { return InkEnd(start) >= width - 4; }, 2s))
      << line << ": ink ends at " << InkEnd(start) << " of " << width;
}

// A WH_CALLWNDPROC hook in the program's thread, through the hook DLL, and what it saw.
class SentTextsWatch {
 public:
  explicit SentTextsWatch(const Program& program)
      : mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(SentTexts), SentTextsName(program.ProcessId()).c_str())),
        log_(mapping_ == nullptr ? nullptr
                                 : static_cast<SentTexts*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0,
                                                                         0, sizeof(SentTexts)))),
        module_(LoadLibraryW(PathFrom("VELMORIN_SENT_TEXTS_HOOK").c_str())) {
    const auto hook = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
        module_ == nullptr ? nullptr : GetProcAddress(module_, kSentTextsHook)));
    if (log_ != nullptr && hook != nullptr) {
      hook_ = SetWindowsHookExW(WH_CALLWNDPROC, hook, module_,
                                GetWindowThreadProcessId(program.Window(), nullptr));
    }
  }
  SentTextsWatch(const SentTextsWatch&) = delete;
  SentTextsWatch& operator=(const SentTextsWatch&) = delete;
  ~SentTextsWatch() {
    Stop();
    if (log_ != nullptr) UnmapViewOfFile(log_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
    if (module_ != nullptr) FreeLibrary(module_);
  }

  bool Watching() const { return hook_ != nullptr; }
  void Stop() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
  }
  std::vector<SentText> Seen() const { return {log_->records, log_->records + log_->count}; }
  bool Full() const { return log_->full != 0; }

 private:
  HANDLE mapping_;
  SentTexts* log_;
  HMODULE module_;
  HHOOK hook_ = nullptr;
};

// On Windows, a static's WM_SETTEXT is what makes the system tell readers its name changed: the
// running-time line is sent one new text a second, each the next second, and nothing else in the
// window is sent any, so that a reader is told of the one line that changes and not of the other.
TEST(ScreenReader, OnlyTheRunningTimeIsSentATextAndOnceASecond) {
  Program program;
  ASSERT_NO_FATAL_FAILURE(WaitForLines(program));
  const Program::Parts parts = program.Controls();
  SentTextsWatch watch(program);
  ASSERT_TRUE(watch.Watching());
  Sleep(5500);
  watch.Stop();
  const std::vector<SentText> seen = watch.Seen();
  ASSERT_FALSE(watch.Full());

  std::vector<long long> seconds;
  std::ostringstream all;
  for (const SentText& sent : seen) {
    const std::string text = winapi::ToUtf8(sent.text);
    all << sent.window << " \"" << text << "\"@" << sent.tick_count << "\n";
    const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(sent.window));
    EXPECT_EQ(window, parts.uptime) << "sent \"" << text << "\" to " << Text(window);
    if (window != parts.uptime) continue;
    const std::optional<long long> shown = ShownSeconds(text);
    ASSERT_TRUE(shown.has_value()) << text;
    seconds.push_back(*shown);
  }
  SCOPED_TRACE(all.str());
  ASSERT_GE(seconds.size(), 5u);
  for (std::size_t i = 1; i < seconds.size(); ++i) {
    EXPECT_EQ(seconds[i] - seconds[i - 1], 1) << "after " << seconds[i - 1];
  }
}

// A reader that enters the window names the control with the focus: "Chiudi", the window's one
// control that takes it, when the program starts and when the user comes back to its window.
TEST(ScreenReader, TheKeyboardFocusIsOnChiudi) {
  ComApartment com;
  Program program;
  ASSERT_NO_FATAL_FAILURE(WaitForLines(program));
  const Program::Parts parts = program.Controls();
  const DWORD thread = GetWindowThreadProcessId(program.Window(), nullptr);
  const auto focused = [thread] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
  };
  const auto expect_on_button = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(WaitFor([&] { return focused() == parts.button; }, 5s))
        << "focus on \"" << Text(focused()) << "\"";
    Com<IAccessible> button;
    ASSERT_EQ(AccessibleObject(parts.button, button), S_OK);
    VARIANT state;
    VariantInit(&state);
    ASSERT_EQ(button->get_accState(Self(), &state), S_OK);
    ASSERT_EQ(state.vt, VT_I4);
    EXPECT_NE(state.lVal & STATE_SYSTEM_FOCUSED, 0);
  };
  expect_on_button("at start");

  // Away to another window and back, as Alt+Tab does.
  const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(BringToFront(other));
  EXPECT_TRUE(WaitFor([&] { return focused() != parts.button; }, 5s));
  ASSERT_TRUE(BringToFront(program.Window()));
  expect_on_button("back in its window");
  DestroyWindow(other);
}

}  // namespace
}  // namespace velmorin::driver
