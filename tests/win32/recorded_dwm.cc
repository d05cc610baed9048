#include <windows.h>
// After windows.h, whose types it uses.
#include <dwmapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>
#include <vector>

#include "tests/win32/recorded_dwm.h"
#include "winapi/desktop_composition.h"

// Linked into a test build of the program in place of the real lookup of the DWM calls: stand-ins
// that take what the program hands over and send it to the test (recorded_dwm.h), on a desktop
// that is composed unless the test says otherwise. Wine's DWM draws no thumbnails; this is how
// the tests see the pictures. The program as shipped never contains it.
namespace velmorin::winapi {
namespace {

using driver::DwmCall;
using driver::DwmRecord;

HWND Recorder() {
  static const HWND recorder = [] {
    wchar_t text[32] = {};
    if (GetEnvironmentVariableW(driver::kDwmRecorderVariable, text, 32) == 0) return HWND{};
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::wcstoull(text, nullptr, 10)));
  }();
  return recorder;
}

void Send(DwmRecord record, HBITMAP picture = nullptr) {
  std::vector<unsigned char> data(sizeof record);
  DIBSECTION dib{};
  if (picture != nullptr && GetObjectW(picture, sizeof dib, &dib) == sizeof dib) {
    record.width = dib.dsBm.bmWidth;
    record.height = dib.dsBm.bmHeight;
    record.bits_per_pixel = dib.dsBm.bmBitsPixel;
    record.dib_section = 1;
    if (record.bits_per_pixel == 32 && dib.dsBm.bmBits != nullptr) {
      GdiFlush();
      const auto* pixels = static_cast<const unsigned char*>(dib.dsBm.bmBits);
      const std::size_t size = 4u * static_cast<std::size_t>(record.width * record.height);
      data.insert(data.end(), pixels, pixels + size);
      // Top-down where the rows lie in memory as GDI hands them out top row first.
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = record.width;
      info.bmiHeader.biHeight = -record.height;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      std::vector<unsigned char> rows(size);
      HDC screen = GetDC(nullptr);
      GetDIBits(screen, picture, 0, static_cast<UINT>(record.height), rows.data(), &info,
                DIB_RGB_COLORS);
      ReleaseDC(nullptr, screen);
      record.top_down = std::memcmp(rows.data(), pixels, size) == 0 ? 1u : 0u;
    }
  } else if (BITMAP plain{}; picture != nullptr && GetObjectW(picture, sizeof plain, &plain) != 0) {
    record.width = plain.bmWidth;
    record.height = plain.bmHeight;
    record.bits_per_pixel = plain.bmBitsPixel;
  }
  std::memcpy(data.data(), &record, sizeof record);
  COPYDATASTRUCT copy{driver::kDwmRecordTag, static_cast<DWORD>(data.size()), data.data()};
  SendMessageTimeoutW(Recorder(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL,
                      5000, nullptr);
}

DwmRecord Call(DwmCall call, HWND window) {
  DwmRecord record;
  record.call = call;
  record.window = reinterpret_cast<std::uintptr_t>(window);
  return record;
}

HRESULT WINAPI RecordedIsCompositionEnabled(BOOL* enabled) {
  wchar_t text[8] = {};
  GetEnvironmentVariableW(driver::kDwmCompositionVariable, text, 8);
  *enabled = std::wcscmp(text, L"0") != 0;
  return S_OK;
}

HRESULT WINAPI RecordedSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
  DwmRecord record = Call(DwmCall::Attribute, window);
  record.attribute = attribute;
  if (size == sizeof(BOOL))
    record.value = static_cast<std::uint32_t>(*static_cast<const BOOL*>(value));
  Send(record);
  return S_OK;
}

HRESULT WINAPI RecordedSetIconicThumbnail(HWND window, HBITMAP picture, DWORD flags) {
  DwmRecord record = Call(DwmCall::Thumbnail, window);
  record.flags = flags;
  Send(record, picture);
  return S_OK;
}

HRESULT WINAPI RecordedSetIconicLivePreviewBitmap(HWND window, HBITMAP picture, POINT* offset,
                                                  DWORD flags) {
  DwmRecord record = Call(DwmCall::LivePreview, window);
  record.flags = flags;
  if (offset != nullptr) {
    record.has_offset = 1;
    record.offset_x = offset->x;
    record.offset_y = offset->y;
  }
  Send(record, picture);
  return S_OK;
}

HRESULT WINAPI RecordedInvalidateIconicBitmaps(HWND window) {
  Send(Call(DwmCall::Invalidate, window));
  return S_OK;
}

}  // namespace

void* DwmProcedure(const char* name) {
  struct StandIn {
    const char* name;
    void* address;
  };
  // Each of the type the system's header gives the real call.
  static_assert(
      std::is_same_v<decltype(RecordedIsCompositionEnabled), decltype(::DwmIsCompositionEnabled)>);
  static_assert(
      std::is_same_v<decltype(RecordedSetWindowAttribute), decltype(::DwmSetWindowAttribute)>);
  static_assert(
      std::is_same_v<decltype(RecordedSetIconicThumbnail), decltype(::DwmSetIconicThumbnail)>);
  static_assert(std::is_same_v<decltype(RecordedSetIconicLivePreviewBitmap),
                               decltype(::DwmSetIconicLivePreviewBitmap)>);
  static_assert(std::is_same_v<decltype(RecordedInvalidateIconicBitmaps),
                               decltype(::DwmInvalidateIconicBitmaps)>);
  const StandIn stand_ins[] = {
      {"DwmIsCompositionEnabled", reinterpret_cast<void*>(&RecordedIsCompositionEnabled)},
      {"DwmSetWindowAttribute", reinterpret_cast<void*>(&RecordedSetWindowAttribute)},
      {"DwmSetIconicThumbnail", reinterpret_cast<void*>(&RecordedSetIconicThumbnail)},
      {"DwmSetIconicLivePreviewBitmap",
       reinterpret_cast<void*>(&RecordedSetIconicLivePreviewBitmap)},
      {"DwmInvalidateIconicBitmaps", reinterpret_cast<void*>(&RecordedInvalidateIconicBitmaps)},
  };
  for (const StandIn& stand_in : stand_ins) {
    if (std::strcmp(stand_in.name, name) == 0) return stand_in.address;
  }
  return nullptr;
}

}  // namespace velmorin::winapi
