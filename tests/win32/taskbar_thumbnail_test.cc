#include <windows.h>
// After windows.h, whose types it uses.
#include <dwmapi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/win32/program.h"
#include "tests/win32/recorded_dwm.h"

// The task bar's thumbnail and Aero Peek's live preview of the program, as the desktop window
// manager asks the task-bar entry for them. Wine's DWM draws neither, so the program under test is
// a build whose DWM calls are stand-ins that send the test whatever the program hands them
// (recorded_dwm.h); the test asks as DWM does, with the messages DWM sends, and compares the
// pictures with what the screen shows of the window.
namespace velmorin::driver {
namespace {

using namespace std::chrono_literals;

struct Recorded {
  DwmRecord record;
  Picture picture;  // the pixels as handed, alpha byte included
};

// Receives what the program's stand-ins send. Programs started while it exists send to it.
class DwmRecorder {
 public:
  DwmRecorder() {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = &DwmRecorder::Procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"DwmRecorder";
    RegisterClassExW(&description);
    window_ = CreateWindowExW(0, L"DwmRecorder", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetEnvironmentVariableW(kDwmRecorderVariable,
                            std::to_wstring(reinterpret_cast<std::uintptr_t>(window_)).c_str());
  }
  ~DwmRecorder() {
    SetEnvironmentVariableW(kDwmRecorderVariable, nullptr);
    DestroyWindow(window_);
  }
  DwmRecorder(const DwmRecorder&) = delete;
  DwmRecorder& operator=(const DwmRecorder&) = delete;

  // Takes in what was sent meanwhile.
  void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  // Pumps until condition() holds or timeout passes; the last result. The program waits for what
  // it sends to be taken in: a test that waits without pumping holds it up.
  template <class Condition>
  bool WaitFor(Condition condition, std::chrono::milliseconds timeout) {
    return driver::WaitFor(
        [&] {
          Pump();
          return condition();
        },
        timeout);
  }

  // The calls of that kind made for the window so far.
  std::vector<const Recorded*> Calls(DwmCall call, HWND window) const {
    std::vector<const Recorded*> found;
    for (const Recorded& recorded : records_) {
      if (recorded.record.call == call &&
          recorded.record.window == reinterpret_cast<std::uintptr_t>(window)) {
        found.push_back(&recorded);
      }
    }
    return found;
  }
  // The last picture of that kind handed for the window, asked for by sending it message.
  std::optional<Recorded> Ask(HWND entry, UINT message, LPARAM l, DwmCall call) {
    const std::size_t before = Calls(call, entry).size();
    SendMessageW(entry, message, 0, l);
    Pump();
    const std::vector<const Recorded*> after = Calls(call, entry);
    if (after.size() != before + 1) return std::nullopt;
    return *after.back();
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<DwmRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || message != WM_COPYDATA) return DefWindowProcW(window, message, w, l);
    const auto& copy = *reinterpret_cast<const COPYDATASTRUCT*>(l);
    if (copy.dwData != kDwmRecordTag || copy.cbData < sizeof(DwmRecord)) return FALSE;
    Recorded recorded;
    std::memcpy(&recorded.record, copy.lpData, sizeof(DwmRecord));
    const auto* pixels =
        reinterpret_cast<const DWORD*>(static_cast<const char*>(copy.lpData) + sizeof(DwmRecord));
    const std::size_t count = (copy.cbData - sizeof(DwmRecord)) / sizeof(DWORD);
    recorded.picture = {recorded.record.width, recorded.record.height,
                        std::vector<DWORD>(pixels, pixels + count)};
    self->records_.push_back(std::move(recorded));
    return TRUE;
  }

  HWND window_ = nullptr;
  std::vector<Recorded> records_;
};

// The size limit of WM_DWMSENDICONICTHUMBNAIL: the width in the high word, the height in the low.
LPARAM Limit(int width, int height) { return MAKELPARAM(height, width); }

RECT ClientArea(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return client;
}

// The part of a picture at rect.
Picture Part(const Picture& picture, const RECT& rect) {
  Picture part{rect.right - rect.left, rect.bottom - rect.top, {}};
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    for (LONG x = rect.left; x < rect.right; ++x) part.pixels.push_back(picture.At(x, y));
  }
  return part;
}

// The pixels' colours, without the alpha byte.
Picture Colours(Picture picture) {
  for (DWORD& pixel : picture.pixels) pixel &= 0x00FFFFFF;
  return picture;
}

// How many pixels of the two (of one size) differ.
int Differing(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
  return differing;
}

// A picture scaled as GDI scales one when it averages (HALFTONE).
Picture Scaled(const Picture& picture, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  BITMAPINFO source = info;
  source.bmiHeader.biWidth = picture.width;
  source.bmiHeader.biHeight = -picture.height;
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, 0, 0, width, height, 0, 0, picture.width, picture.height, picture.pixels.data(),
                &source, DIB_RGB_COLORS, SRCCOPY);
  GdiFlush();
  const auto* pixels = static_cast<const DWORD*>(bits);
  Picture scaled{width, height, std::vector<DWORD>(pixels, pixels + width * height)};
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return Colours(scaled);
}

class TaskbarThumbnail : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.emplace();
    entry_ = program_->TopLevel(L"FormApplication");
    ASSERT_NE(entry_, nullptr);
    ASSERT_TRUE(BringToFront(Form()));
    ASSERT_TRUE(recorder_.WaitFor([&] { return ShownSeconds(Text(Uptime())).has_value(); }, 10s));
    // DWM is told that the entry's pictures are the program's, once the window is up.
    ASSERT_TRUE(recorder_.WaitFor(
        [&] { return recorder_.Calls(DwmCall::Attribute, entry_).size() >= 2; }, 5s));
  }

  HWND Form() const { return program_->Window(); }
  HWND Uptime() const { return program_->Controls().uptime; }
  // Both labels' and the button's places in the client area.
  std::vector<RECT> Controls() const {
    std::vector<RECT> places;
    for (const HWND control : program_->Children()) places.push_back(ClientBounds(control));
    return places;
  }
  // The client area on screen, once the running time has just changed (so that it stays for
  // nearly a second) and is drawn.
  Picture SettledClient() {
    const std::string now = Text(Uptime());
    recorder_.WaitFor([&] { return Text(Uptime()) != now; }, 2s);
    recorder_.WaitFor([] { return false; }, 150ms);
    return ClientPicture(Form());
  }
  std::optional<Recorded> Thumbnail(int width, int height) {
    return recorder_.Ask(entry_, WM_DWMSENDICONICTHUMBNAIL, Limit(width, height),
                         DwmCall::Thumbnail);
  }

  DwmRecorder recorder_;  // before the program, which takes its address at start
  std::optional<Program> program_;
  HWND entry_ = nullptr;
};

// A picture as DWM takes it: a 32-bit DIB section, top-down, every pixel opaque.
void ExpectAsDwmTakesIt(const Recorded& handed) {
  EXPECT_TRUE(handed.record.dib_section);
  EXPECT_EQ(handed.record.bits_per_pixel, 32u);
  EXPECT_TRUE(handed.record.top_down);
  ASSERT_EQ(handed.picture.pixels.size(),
            static_cast<std::size_t>(handed.record.width * handed.record.height));
  EXPECT_TRUE(std::all_of(handed.picture.pixels.begin(), handed.picture.pixels.end(),
                          [](DWORD pixel) { return pixel >> 24 == 0xFF; }))
      << "every pixel's alpha 255";
}

TEST_F(TaskbarThumbnail, TheEntryAsksForPicturesOfItsOwnAndNothingMoreUntilAsked) {
  for (const DWORD attribute :
       {DWORD{DWMWA_FORCE_ICONIC_REPRESENTATION}, DWORD{DWMWA_HAS_ICONIC_BITMAP}}) {
    const std::vector<const Recorded*> set = recorder_.Calls(DwmCall::Attribute, entry_);
    EXPECT_TRUE(std::any_of(set.begin(), set.end(), [&](const Recorded* r) {
      return r->record.attribute == attribute && r->record.value == TRUE;
    })) << attribute;
  }
  // The running time changes, but DWM holds no picture to drop.
  const std::string now = Text(Uptime());
  ASSERT_TRUE(recorder_.WaitFor([&] { return Text(Uptime()) != now; }, 2s));
  EXPECT_TRUE(recorder_.Calls(DwmCall::Invalidate, entry_).empty());
  EXPECT_TRUE(recorder_.Calls(DwmCall::Thumbnail, entry_).empty());
}

// Within each size Windows gives, as large as it allows in the window's proportions, never
// enlarged; at full size the pixels are the screen's, the lines' ink where the labels are and the
// face elsewhere; scaled, they are the screen's scaled.
TEST_F(TaskbarThumbnail, IsTheWindowsInnerAreaWithinEachSizeWindowsGives) {
  const RECT client = ClientArea(Form());
  struct Limit {
    int width;
    int height;
  };
  for (const Limit limit : {Limit{200, 120}, Limit{120, 200}, Limit{16, 16}, Limit{2000, 2000}}) {
    SCOPED_TRACE(std::to_string(limit.width) + "x" + std::to_string(limit.height));
    const Picture screen = SettledClient();
    const std::optional<Recorded> handed = Thumbnail(limit.width, limit.height);
    ASSERT_TRUE(handed.has_value());
    ExpectAsDwmTakesIt(*handed);
    const int width = handed->record.width;
    const int height = handed->record.height;
    EXPECT_LE(width, std::min<int>(limit.width, client.right));
    EXPECT_LE(height, std::min<int>(limit.height, client.bottom));
    // One side reaches its limit (or the window's own size); the other keeps the proportions.
    EXPECT_TRUE(width == std::min<int>(limit.width, client.right) ||
                height == std::min<int>(limit.height, client.bottom));
    EXPECT_NEAR(static_cast<double>(width) / height,
                static_cast<double>(client.right) / client.bottom,
                static_cast<double>(client.right) / client.bottom * 2.0 / std::min(width, height));
    const Picture colours = Colours(handed->picture);
    if (width == client.right && height == client.bottom) {
      EXPECT_EQ(Differing(colours, screen), 0);
      const std::vector<RECT> controls = Controls();
      const DWORD face = screen.At(2, 2);
      int ink = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const bool inside = std::any_of(controls.begin(), controls.end(), [&](const RECT& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          });
          if (!inside) {
            EXPECT_EQ(colours.At(x, y), face) << x << "," << y;
          } else if (colours.At(x, y) != face) {
            ++ink;
          }
        }
      }
      EXPECT_GT(ink, 200) << "the lines' and the button's ink";
    } else {
      EXPECT_EQ(Differing(colours, Scaled(screen, width, height)), 0);
    }
  }
}

// The running time as it is when Windows asks: a new line drops the picture DWM holds, and the next
// one asked for shows it, also while the window is minimised and hidden.
TEST_F(TaskbarThumbnail, ShowsTheRunningTimeAsItIsWhenWindowsAsks) {
  const RECT client = ClientArea(Form());
  const std::vector<RECT> controls = Controls();
  const RECT start = controls.at(0);
  const RECT uptime = controls.at(1);
  Picture screen = SettledClient();
  const std::optional<Recorded> first = Thumbnail(client.right, client.bottom);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(Differing(Colours(first->picture), screen), 0);

  // The next second drops it; asked again, the picture follows the screen.
  screen = SettledClient();
  EXPECT_TRUE(recorder_.WaitFor(
      [&] { return recorder_.Calls(DwmCall::Invalidate, entry_).size() == 1; }, 2s));
  const std::optional<Recorded> second = Thumbnail(client.right, client.bottom);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(Differing(Colours(second->picture), screen), 0);
  EXPECT_GT(Differing(Part(first->picture, uptime), Part(second->picture, uptime)), 0);
  EXPECT_EQ(Differing(Part(first->picture, start), Part(second->picture, start)), 0);

  // Minimised, the window is hidden and goes on ticking; its picture too.
  PostMessageW(Form(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(recorder_.WaitFor([&] { return IsWindowVisible(Form()) == FALSE; }, 5s));
  const std::string hidden_line = Text(Uptime());
  ASSERT_TRUE(recorder_.WaitFor([&] { return Text(Uptime()) != hidden_line; }, 2s));
  EXPECT_TRUE(recorder_.WaitFor(
      [&] { return recorder_.Calls(DwmCall::Invalidate, entry_).size() == 2; }, 2s));
  const std::optional<Recorded> minimised = Thumbnail(client.right, client.bottom);
  ASSERT_TRUE(minimised.has_value());
  ExpectAsDwmTakesIt(*minimised);
  EXPECT_EQ(Differing(Part(minimised->picture, start), Part(second->picture, start)), 0);
  EXPECT_GT(Differing(Part(minimised->picture, uptime), Part(second->picture, uptime)), 0);
}

// Peek shows the whole window, frame included, where it is: the entry follows the window's corner,
// and the offset handed with the picture puts it there too.
TEST_F(TaskbarThumbnail, TheLivePreviewIsTheWholeWindowWhereItIs) {
  for (const POINT move : {POINT{0, 0}, POINT{-120, 75}}) {
    SCOPED_TRACE(std::to_string(move.x) + "," + std::to_string(move.y));
    RECT outer;
    GetWindowRect(Form(), &outer);
    SetWindowPos(Form(), nullptr, outer.left + move.x, outer.top + move.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(Form(), &outer);
    RECT entry;
    ASSERT_TRUE(recorder_.WaitFor(
        [&] {
          GetWindowRect(entry_, &entry);
          return entry.left == outer.left && entry.top == outer.top;
        },
        2s));

    const Picture screen = SettledClient();
    const std::optional<Recorded> handed =
        recorder_.Ask(entry_, WM_DWMSENDICONICLIVEPREVIEWBITMAP, 0, DwmCall::LivePreview);
    ASSERT_TRUE(handed.has_value());
    ExpectAsDwmTakesIt(*handed);
    EXPECT_EQ(handed->record.width, outer.right - outer.left);
    EXPECT_EQ(handed->record.height, outer.bottom - outer.top);
    EXPECT_TRUE(handed->record.has_offset);
    EXPECT_EQ(handed->record.offset_x, outer.left - entry.left);
    EXPECT_EQ(handed->record.offset_y, outer.top - entry.top);
    // Its inner area is the screen's, where the frame puts it.
    POINT corner{0, 0};
    ClientToScreen(Form(), &corner);
    const RECT inner{corner.x - outer.left, corner.y - outer.top,
                     corner.x - outer.left + screen.width, corner.y - outer.top + screen.height};
    EXPECT_EQ(Differing(Colours(Part(handed->picture, inner)), screen), 0);
  }
}

// Where the desktop is not composed (Windows 7 with a basic theme) there are no pictures to offer.
TEST(TaskbarThumbnailWithoutComposition, NothingIsAskedOfDwm) {
  DwmRecorder recorder;
  SetEnvironmentVariableW(kDwmCompositionVariable, L"0");
  Program program;
  SetEnvironmentVariableW(kDwmCompositionVariable, nullptr);
  const HWND entry = program.TopLevel(L"FormApplication");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Window()) != FALSE; }, 10s));
  recorder.WaitFor([] { return false; }, 1500ms);
  EXPECT_TRUE(recorder.Calls(DwmCall::Attribute, entry).empty());
  EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace velmorin::driver
