#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "readings/readings.h"
#include "tests/win32/program.h"
#include "tests/win32/short_date_format.h"
#include "winapi/utf16.h"

// The real program, started as a shell would start it, seen from outside through its windows.
namespace velmorin::driver {
namespace {

using namespace std::chrono_literals;

long long SystemSeconds() { return static_cast<long long>(GetTickCount64() / 1000); }

TEST(Window, BothLinesAreFilledWhenItIsFirstOnScreen) {
  const std::string start_before = uptime::StartInstantLine(readings::Present());
  const long long seconds_before = SystemSeconds();
  Program program;
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 10s));
  const Program::Parts lines = program.Controls();
  const std::string start = Text(lines.start);
  const std::string uptime = Text(lines.uptime);
  const std::string start_after = uptime::StartInstantLine(readings::Present());

  // The start instant rounds to whole seconds, so a reading taken on either side may differ by
  // one second at most.
  EXPECT_TRUE(start == start_before || start == start_after) << start;
  const std::optional<long long> shown = ShownSeconds(uptime);
  ASSERT_TRUE(shown.has_value()) << uptime;
  EXPECT_GE(*shown, seconds_before);
  EXPECT_LE(*shown, SystemSeconds());
}

TEST(Window, TheRunningTimeMovesOnWithinTwoSeconds) {
  Program program;
  const HWND uptime = program.Controls().uptime;
  ASSERT_TRUE(WaitFor([&] { return ShownSeconds(Text(uptime)).has_value(); }, 10s));
  const std::string first = Text(uptime);
  const std::string start = Text(program.Controls().start);
  EXPECT_TRUE(WaitFor([&] { return Text(uptime) != first; }, 2s)) << first;
  EXPECT_EQ(Text(program.Controls().start), start);
}

// Text metrics in a font as this system draws it.
TEXTMETRICW Metrics(const wchar_t* family, int height, int weight, const std::wstring& text,
                    SIZE* extent = nullptr) {
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                           0, family);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  if (extent != nullptr) {
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), extent);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return metrics;
}

// The layout scaled for a screen of dpi: the window font grows with the density, and where its
// text height (here, with this system's fonts or their stand-ins) is not the 13 pixels the layout
// was drawn for, everything scales by the ratio.
struct Layout {
  explicit Layout(int dpi)
      : text_height(static_cast<int>(
            Metrics(L"MS Sans Serif", MulDiv(11, dpi, 96), FW_NORMAL, L"").tmHeight)) {}
  int Scaled(int value) const { return text_height == 13 ? value : MulDiv(value, text_height, 13); }
  SIZE Inner() const { return {Scaled(377), Scaled(91)}; }
  int text_height;
};

// Checks the controls against the layout for a screen of dpi.
void ExpectControlsLaidOutFor(const Program& program, int dpi) {
  SCOPED_TRACE(dpi);
  const Program::Parts lines = program.Controls();
  const Layout layout(dpi);

  // The labels size themselves to their text, in bold 16-pixel Arial (or its stand-in), scaled.
  const int line_font = layout.Scaled(16);
  SIZE start_extent{};
  SIZE uptime_extent{};
  Metrics(L"Arial", line_font, FW_BOLD, winapi::ToUtf16(Text(lines.start)), &start_extent);
  Metrics(L"Arial", line_font, FW_BOLD, winapi::ToUtf16(Text(lines.uptime)), &uptime_extent);

  const RECT start = ClientBounds(lines.start);
  const RECT uptime = ClientBounds(lines.uptime);
  const RECT button = ClientBounds(lines.button);
  EXPECT_EQ(start.left, layout.Scaled(16));
  EXPECT_EQ(start.top, layout.Scaled(8));
  EXPECT_EQ(start.right - start.left, start_extent.cx);
  EXPECT_EQ(start.bottom - start.top, start_extent.cy);
  EXPECT_EQ(uptime.left, layout.Scaled(16));
  EXPECT_EQ(uptime.top, layout.Scaled(32));
  EXPECT_EQ(uptime.right - uptime.left, uptime_extent.cx);
  EXPECT_EQ(uptime.bottom - uptime.top, uptime_extent.cy);
  EXPECT_EQ(button.left, layout.Scaled(264));
  EXPECT_EQ(button.top, layout.Scaled(56));
  EXPECT_EQ(button.right - button.left, layout.Scaled(75));
  EXPECT_EQ(button.bottom - button.top, layout.Scaled(25));
}

// Checks the inner area and the controls against the layout for a screen of dpi.
void ExpectLaidOutFor(const Program& program, int dpi) {
  SCOPED_TRACE(dpi);
  const SIZE inner = Layout(dpi).Inner();
  RECT client;
  GetClientRect(program.Window(), &client);
  EXPECT_EQ(client.right, inner.cx);
  EXPECT_EQ(client.bottom, inner.cy);
  ExpectControlsLaidOutFor(program, dpi);
}

TEST(Window, ControlsSitWhereTheLayoutPutsThem) {
  Program program;
  const Program::Parts lines = program.Controls();
  ASSERT_TRUE(WaitFor([&] { return ShownSeconds(Text(lines.uptime)).has_value(); }, 10s));

  EXPECT_EQ(ClassName(lines.start), L"Static");
  EXPECT_EQ(ClassName(lines.uptime), L"Static");
  EXPECT_EQ(ClassName(lines.button), L"Button");
  EXPECT_EQ(Text(lines.button), "Chiudi");
  ExpectLaidOutFor(program, static_cast<int>(GetDpiForWindow(program.Window())));
}

// Sets the system's density for the programs started from now on, as the user's display settings
// do; the old one comes back with the end of the test.
class SystemDensity {
 public:
  explicit SystemDensity(DWORD dpi) {
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    DWORD size = sizeof saved_;
    had_value_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(&saved_), &size) == ERROR_SUCCESS;
    EXPECT_EQ(RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                             sizeof dpi),
              ERROR_SUCCESS);
  }
  ~SystemDensity() {
    if (had_value_) {
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved_),
                     sizeof saved_);
    } else {
      RegDeleteValueW(key_, L"LogPixels");
    }
    RegCloseKey(key_);
  }
  SystemDensity(const SystemDensity&) = delete;
  SystemDensity& operator=(const SystemDensity&) = delete;

 private:
  HKEY key_ = nullptr;
  DWORD saved_ = 0;
  bool had_value_ = false;
};

TEST(Window, OnAScreenOf144DpiEverythingIsLaidOutForIt) {
  const SystemDensity density(144);
  Program program;
  const Program::Parts lines = program.Controls();
  ASSERT_TRUE(WaitFor([&] { return ShownSeconds(Text(lines.uptime)).has_value(); }, 10s));
  ExpectLaidOutFor(program, 144);
}

// A value in the program's own memory: Wine passes the pointer of a message sent from another
// process as it is.
template <class T>
class Remote {
 public:
  explicit Remote(const Program& program)
      : process_(program.Process()),
        address_(VirtualAllocEx(process_, nullptr, sizeof(T), MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE)) {}
  Remote(const Remote&) = delete;
  Remote& operator=(const Remote&) = delete;
  ~Remote() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  // The address of the value, which now holds value; nothing when it could not be written.
  LPARAM Holding(const T& value) {
    SIZE_T written = 0;
    if (address_ == nullptr ||
        !WriteProcessMemory(process_, address_, &value, sizeof value, &written) ||
        written != sizeof value) {
      return 0;
    }
    return reinterpret_cast<LPARAM>(address_);
  }
  T Value() const {
    T value{};
    ReadProcessMemory(process_, address_, &value, sizeof value, nullptr);
    return value;
  }

 private:
  HANDLE process_;
  void* address_;
};

// The frame Windows puts around the window at a density. A program without the calls newer than
// Windows 7 can only know the system's.
RECT FrameAt(int dpi) {
  RECT frame{0, 0, 0, 0};
  if (std::getenv("VELMORIN_PROGRAM_OLDER_CALLS") != nullptr) {
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  } else {
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, static_cast<UINT>(dpi));
  }
  return frame;
}

// What Windows 10 does when the window is dragged to a monitor of another density: it asks the
// window's size there (WM_GETDPISCALEDSIZE), then suggests a rectangle of that size
// (WM_DPICHANGED). Wine runs every monitor at the system's density and sends neither itself.
TEST(Window, EachNewDensityIsAnsweredWithTheSizeTheWindowThenTakes) {
  Program program;
  const Program::Parts lines = program.Controls();
  ASSERT_TRUE(WaitFor([&] { return ShownSeconds(Text(lines.uptime)).has_value(); }, 10s));
  const int dpi = static_cast<int>(GetDpiForWindow(program.Window()));
  RECT opened;
  GetWindowRect(program.Window(), &opened);
  Remote<SIZE> size(program);
  Remote<RECT> rect(program);

  RECT place = opened;
  for (const int density : {dpi * 5 / 4, dpi * 3 / 2, dpi}) {
    SCOPED_TRACE(density);
    const LPARAM pending = size.Holding({place.right - place.left, place.bottom - place.top});
    ASSERT_NE(pending, 0);
    ASSERT_TRUE(
        SendMessageW(program.Window(), WM_GETDPISCALEDSIZE, static_cast<WPARAM>(density), pending));
    const SIZE answer = size.Value();
    const SIZE inner = Layout(density).Inner();
    const RECT frame = FrameAt(density);
    EXPECT_EQ(answer.cx, inner.cx + frame.right - frame.left);
    EXPECT_EQ(answer.cy, inner.cy + frame.bottom - frame.top);

    const RECT suggested{place.left + 10, place.top + 10, place.left + 10 + answer.cx,
                         place.top + 10 + answer.cy};
    const LPARAM suggestion = rect.Holding(suggested);
    ASSERT_NE(suggestion, 0);
    SendMessageW(program.Window(), WM_DPICHANGED, MAKEWPARAM(density, density), suggestion);
    ASSERT_TRUE(program.Running());
    GetWindowRect(program.Window(), &place);
    EXPECT_EQ(place.left, suggested.left);
    EXPECT_EQ(place.top, suggested.top);
    EXPECT_EQ(place.right, suggested.right);
    EXPECT_EQ(place.bottom, suggested.bottom);
    ExpectControlsLaidOutFor(program, density);
    EXPECT_EQ(GetWindowLongPtrW(program.Window(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
  }
  // Back at the density it opened with: the size and the layout it opened with, to the pixel.
  EXPECT_EQ(place.right - place.left, opened.right - opened.left);
  EXPECT_EQ(place.bottom - place.top, opened.bottom - opened.top);
  ExpectLaidOutFor(program, dpi);
}

TEST(Window, AMaximisedWindowStaysMaximisedAndRestoresToItsSizeAtTheNewDensity) {
  Program program(SW_SHOWMAXIMIZED);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 10s));
  ASSERT_TRUE(IsZoomed(program.Window()));
  const int density = static_cast<int>(GetDpiForWindow(program.Window())) * 3 / 2;
  RECT maximised;
  GetWindowRect(program.Window(), &maximised);
  Remote<RECT> remote(program);
  const LPARAM suggested = remote.Holding(maximised);
  ASSERT_NE(suggested, 0);
  SendMessageW(program.Window(), WM_DPICHANGED, MAKEWPARAM(density, density), suggested);

  EXPECT_TRUE(IsZoomed(program.Window()));
  RECT now;
  GetWindowRect(program.Window(), &now);
  EXPECT_EQ(now.right - now.left, maximised.right - maximised.left);
  EXPECT_EQ(now.bottom - now.top, maximised.bottom - maximised.top);
  PostMessageW(program.Window(), WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(WaitFor([&] { return IsZoomed(program.Window()) == FALSE; }, 5s));
  // The style changes before the restored size is set: seen from here, in between.
  const SIZE inner = Layout(density).Inner();
  WaitFor(
      [&] {
        RECT client;
        GetClientRect(program.Window(), &client);
        return client.right == inner.cx && client.bottom == inner.cy;
      },
      5s);
  ExpectLaidOutFor(program, density);
}

TEST(Window, ShowsScrollBarsWhenMadeSmallerThanItsControls) {
  Program program;
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 10s));
  const HWND button = program.Controls().button;
  const RECT before = ClientBounds(button);
  const auto style = [&] { return GetWindowLongPtrW(program.Window(), GWL_STYLE); };
  EXPECT_EQ(style() & (WS_HSCROLL | WS_VSCROLL), 0);

  RECT outer;
  GetWindowRect(program.Window(), &outer);
  SetWindowPos(program.Window(), nullptr, 0, 0, (outer.right - outer.left) / 2,
               (outer.bottom - outer.top) / 2, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(
      WaitFor([&] { return (style() & WS_HSCROLL) != 0 && (style() & WS_VSCROLL) != 0; }, 2s));
  // Resizing moves none of the controls; scrolling moves them all.
  const RECT shrunk = ClientBounds(button);
  EXPECT_EQ(shrunk.left, before.left);
  EXPECT_EQ(shrunk.top, before.top);
  SendMessageW(program.Window(), WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_LT(ClientBounds(button).left, before.left);

  SetWindowPos(program.Window(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(WaitFor([&] { return (style() & (WS_HSCROLL | WS_VSCROLL)) == 0; }, 2s));
  EXPECT_EQ(ClientBounds(button).left, before.left);
}

// The program's popup menu on screen, or nullptr.
HWND ShownMenu(const Program& program) {
  struct Search {
    DWORD process;
    HWND found;
  } search{program.ProcessId(), nullptr};
  EnumWindows(
      [](HWND window, LPARAM l) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(l);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != s.process || !IsWindowVisible(window) || ClassName(window) != L"#32768") {
          return TRUE;
        }
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Alt+Space is the system's key for the window's menu, typed here as a user types it, not a press
// of the button; the menu's "Chiudi" closes the program as its close box does.
TEST(Window, AltSpaceOpensTheWindowsMenuWhoseChiudiCloses) {
  Program program;
  ASSERT_TRUE(BringToFront(program.Window()));
  TypeKey(VK_SPACE, {VK_MENU});
  EXPECT_TRUE(WaitFor([&] { return ShownMenu(program) != nullptr; }, 5s));
  EXPECT_FALSE(program.WaitForExit(1s).has_value());

  TypeKey(VK_ESCAPE);
  EXPECT_TRUE(WaitFor([&] { return ShownMenu(program) == nullptr; }, 5s));
  EXPECT_FALSE(program.WaitForExit(1s).has_value());
  EXPECT_TRUE(IsWindowVisible(program.Window()));

  TypeKey(VK_SPACE, {VK_MENU});
  ASSERT_TRUE(WaitFor([&] { return ShownMenu(program) != nullptr; }, 5s));
  TypeKey('C');
  EXPECT_EQ(program.WaitForExit(5s), std::optional<DWORD>{0});
}

struct CloseCase {
  const char* name;
  void (*close)(const Program&);
};

TEST(Window, EveryWayOfClosingEndsTheProgramWithExitCode0) {
  const CloseCase cases[] = {
      {"button", [](const Program& p) { PostMessageW(p.Controls().button, BM_CLICK, 0, 0); }},
      {"WM_CLOSE", [](const Program& p) { PostMessageW(p.Window(), WM_CLOSE, 0, 0); }},
      {"system menu",
       [](const Program& p) { PostMessageW(p.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4",
       [](const Program& p) {
         ASSERT_TRUE(BringToFront(p.Window()));
         TypeKey(VK_F4, {VK_MENU});
       }},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 10s));
    c.close(program);
    EXPECT_EQ(program.WaitForExit(5s), std::optional<DWORD>{0});
  }
}

TEST(Window, ShowCommand3MaximisesAndKeepsTheControlsAtTheTopLeft) {
  Program program(SW_SHOWMAXIMIZED);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 10s));
  EXPECT_TRUE(IsZoomed(program.Window()));
  // Where the controls were in a normal window, whatever the scale: the top left stays.
  const RECT button = ClientBounds(program.Controls().button);
  Program normal;
  const RECT normal_button = ClientBounds(normal.Controls().button);
  EXPECT_EQ(button.left, normal_button.left);
  EXPECT_EQ(button.top, normal_button.top);
  EXPECT_TRUE(ShownSeconds(Text(program.Controls().uptime)).has_value());
}

TEST(Window, OtherShowCommandsShowTheWindowNormally) {
  for (const int show_command :
       {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_MINIMIZE, SW_SHOWNA, SW_HIDE}) {
    SCOPED_TRACE(show_command);
    Program program(show_command);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 10s));
    EXPECT_FALSE(IsIconic(program.Window()));
    EXPECT_FALSE(IsZoomed(program.Window()));
  }
}

TEST(Window, ShowCommand7LeavesOnlyTheTaskBarEntryUntilRestored) {
  const long long launched = SystemSeconds();
  Program program(SW_SHOWMINNOACTIVE);
  const HWND entry = program.TopLevel(L"FormApplication");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Text(entry), "Velmorin");
  EXPECT_TRUE(IsIconic(entry));
  Sleep(2500);
  EXPECT_FALSE(IsWindowVisible(program.Window()));
  // The timer runs from creation on, but the start line waits for the window's first showing.
  EXPECT_EQ(Text(program.Controls().start), "Label1");

  // Restoring shows the window, with both lines computed at that moment.
  const std::string start_before = uptime::StartInstantLine(readings::Present());
  PostMessageW(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 5s));
  const Program::Parts lines = program.Controls();
  const std::optional<long long> shown = ShownSeconds(Text(lines.uptime));
  ASSERT_TRUE(shown.has_value());
  EXPECT_GE(*shown, launched + 2);
  const std::string start = Text(lines.start);
  EXPECT_TRUE(start == start_before || start == uptime::StartInstantLine(readings::Present()))
      << start;
  EXPECT_FALSE(IsZoomed(program.Window()));
  EXPECT_FALSE(IsIconic(program.Window()));
}

struct MinimiseCase {
  const char* name;
  int show_command;
  void (*minimise)(HWND form);
};

// However the form is minimised, the program ends up as after its minimise box: the form hidden,
// the task-bar entry minimised. Restoring the entry brings the form back where it was and as it
// was, not minimised, active, its running time current.
TEST(Window, EveryWayOfMinimisingComesBackFromTheTaskBar) {
  const MinimiseCase cases[] = {
      {"minimise box", SW_SHOWNORMAL,
       [](HWND form) { PostMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
      {"another program's ShowWindow", SW_SHOWNORMAL,
       [](HWND form) { ShowWindow(form, SW_MINIMIZE); }},
      {"the same, without activating", SW_SHOWNORMAL,
       [](HWND form) { ShowWindow(form, SW_SHOWMINNOACTIVE); }},
      {"a tool minimising another thread's windows", SW_SHOWNORMAL,
       [](HWND form) { ShowWindowAsync(form, SW_FORCEMINIMIZE); }},
      {"another program's ShowWindow, maximised", SW_SHOWMAXIMIZED,
       [](HWND form) { ShowWindow(form, SW_MINIMIZE); }},
  };
  for (const MinimiseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(c.show_command);
    ASSERT_TRUE(BringToFront(program.Window()));
    const HWND entry = program.TopLevel(L"FormApplication");
    ASSERT_NE(entry, nullptr);
    const bool maximised = IsZoomed(program.Window()) != FALSE;
    RECT before;
    GetWindowRect(program.Window(), &before);
    const std::string start = Text(program.Controls().start);

    c.minimise(program.Window());
    EXPECT_TRUE(WaitFor([&] { return IsIconic(entry) != FALSE; }, 5s));
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) == FALSE; }, 5s));
    // The running time goes on while the window is away.
    Sleep(1200);

    PostMessageW(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 5s));
    EXPECT_FALSE(IsIconic(entry));
    EXPECT_FALSE(IsIconic(program.Window()));
    EXPECT_EQ(IsZoomed(program.Window()) != FALSE, maximised);
    RECT after;
    GetWindowRect(program.Window(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == program.Window(); }, 5s));
    const Program::Parts lines = program.Controls();
    EXPECT_EQ(Text(lines.start), start);
    const std::optional<long long> shown = ShownSeconds(Text(lines.uptime));
    ASSERT_TRUE(shown.has_value());
    EXPECT_GE(*shown, SystemSeconds() - 1);
    EXPECT_TRUE(program.Running());
  }
}

TEST(Window, ChangedRegionalSettingsReachTheNextLine) {
  Program program(SW_SHOWMINNOACTIVE);
  const HWND entry = program.TopLevel(L"FormApplication");
  ASSERT_NE(entry, nullptr);
  ShortDateFormat changed(L"yyyy-MM-dd");
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  PostMessageW(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 5s));
  const std::string start = Text(program.Controls().start);
  EXPECT_TRUE(
      std::regex_match(start, std::regex(R"( Acceso il :  \d{4}-\d{2}-\d{2}  alle\.\.\.:  .+)")))
      << start;
}

// Sets a value of the user's colours for the programs started from now on, as a colour scheme
// does (Wine reads them when a program starts); the old one comes back with the end of the test.
class UserColour {
 public:
  UserColour(const wchar_t* name, const wchar_t* rgb) : name_(name) {
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Colors", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    DWORD size = sizeof saved_;
    had_value_ = RegQueryValueExW(key_, name_, nullptr, nullptr, reinterpret_cast<BYTE*>(saved_),
                                  &size) == ERROR_SUCCESS;
    Set(rgb);
  }
  ~UserColour() {
    if (had_value_) {
      Set(saved_);
    } else {
      RegDeleteValueW(key_, name_);
    }
    RegCloseKey(key_);
  }
  UserColour(const UserColour&) = delete;
  UserColour& operator=(const UserColour&) = delete;

 private:
  void Set(const wchar_t* rgb) {
    RegSetValueExW(key_, name_, 0, REG_SZ, reinterpret_cast<const BYTE*>(rgb),
                   static_cast<DWORD>((wcslen(rgb) + 1) * sizeof(wchar_t)));
  }
  const wchar_t* name_;
  HKEY key_ = nullptr;
  wchar_t saved_[32] = {};
  bool had_value_ = false;
};

bool Inside(const RECT& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// A high-contrast scheme of black faces and yellow text: the window's face and the lines' ink are
// those colours, the ink only ever between the two.
TEST(Window, TakesTheUsersHighContrastColours) {
  const UserColour face(L"ButtonFace", L"0 0 0");
  const UserColour text(L"WindowText", L"255 255 0");
  const UserColour button_text(L"ButtonText", L"255 255 0");
  Program program;
  ASSERT_TRUE(BringToFront(program.Window()));
  const Program::Parts lines = program.Controls();
  ASSERT_TRUE(WaitFor([&] { return ShownSeconds(Text(lines.uptime)).has_value(); }, 10s));
  Sleep(300);  // painted

  const Picture client = ClientPicture(program.Window());
  ASSERT_GT(client.width, 0);
  const RECT labels[] = {ClientBounds(lines.start), ClientBounds(lines.uptime)};
  const RECT button = ClientBounds(lines.button);
  int face_pixels = 0;
  int yellow_ink = 0;
  for (int y = 0; y < client.height; ++y) {
    for (int x = 0; x < client.width; ++x) {
      const DWORD pixel = client.At(x, y);
      if (Inside(labels[0], x, y) || Inside(labels[1], x, y)) {
        const DWORD red = pixel >> 16 & 0xFF;
        const DWORD green = pixel >> 8 & 0xFF;
        const DWORD blue = pixel & 0xFF;
        EXPECT_TRUE(blue == 0 && red == green)
            << std::hex << pixel << " at " << std::dec << x << "," << y;
        if (pixel == 0xFFFF00) ++yellow_ink;
      } else if (!Inside(button, x, y)) {
        EXPECT_EQ(pixel, 0u) << std::hex << pixel << " at " << std::dec << x << "," << y;
        ++face_pixels;
      }
    }
  }
  EXPECT_GT(face_pixels, client.width * client.height / 2);
  EXPECT_GT(yellow_ink, 100) << "the lines' ink";
}

// Wine's frame draws the symbols on its caption buttons (minimise, maximise, close) from Marlett,
// as Windows does; without the font it writes the letters "0 1 r" there instead.
TEST(Window, TheFramesCaptionButtonsHaveTheirSymbolFont) {
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, 0, 0, 0, 0,
                           L"Marlett");
  const HGDIOBJ old = SelectObject(screen, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(screen, LF_FACESIZE, face);
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(winapi::ToUtf8(face), "Marlett");
}

// The task-bar entry: a window of the application's own, titled with the application's title,
// owning the form (which has therefore no entry of its own).
void ExpectTaskBarEntry(const Program& program) {
  const HWND entry = program.TopLevel(L"FormApplication");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(IsWindowVisible(entry));
  EXPECT_EQ(Text(entry), "Velmorin");
  EXPECT_EQ(GetWindow(program.Window(), GW_OWNER), entry);
}

TEST(Window, TwoInstancesRunSideBySide) {
  Program first;
  Program second;
  EXPECT_NE(first.Window(), second.Window());
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(second.Window()) != FALSE; }, 10s));
  EXPECT_TRUE(IsWindowVisible(first.Window()));
  ExpectTaskBarEntry(first);
  ExpectTaskBarEntry(second);
  EXPECT_NE(first.TopLevel(L"FormApplication"), second.TopLevel(L"FormApplication"));
  PostMessageW(first.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(first.WaitForExit(5s), std::optional<DWORD>{0});
  EXPECT_TRUE(second.Running());
  EXPECT_TRUE(ShownSeconds(Text(second.Controls().uptime)).has_value());
  PostMessageW(second.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(second.WaitForExit(5s), std::optional<DWORD>{0});
}

}  // namespace
}  // namespace velmorin::driver
