#include "winapi/newer_calls.h"

#include <shellscalingapi.h>

namespace velmorin::winapi {
namespace {

// The call named, as a pointer of the type the system's header declares for it (decltype takes
// the type only: nothing is imported).
template <class Function>
Function* Look(const wchar_t* dll, const char* name) {
  return reinterpret_cast<Function*>(SystemProcedure(dll, name));
}

#define VELMORIN_NEWER_CALL(dll, function)                                   \
  [] {                                                                       \
    static auto* const address = Look<decltype(::function)>(dll, #function); \
    return address;                                                          \
  }()

}  // namespace

std::optional<UINT> DpiForWindow(HWND window) {
  if (auto* get = VELMORIN_NEWER_CALL(L"user32.dll", GetDpiForWindow)) {
    if (const UINT dpi = get(window); dpi != 0) return dpi;
  }
  return std::nullopt;
}

std::optional<UINT> DpiForMonitor(HMONITOR monitor) {
  if (auto* get = VELMORIN_NEWER_CALL(L"shcore.dll", GetDpiForMonitor)) {
    UINT x = 0;
    UINT y = 0;
    if (SUCCEEDED(get(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && y != 0) return y;
  }
  return std::nullopt;
}

UINT DpiForSystem() {
  if (auto* get = VELMORIN_NEWER_CALL(L"user32.dll", GetDpiForSystem)) return get();
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, BOOL menu, DWORD extended_style, UINT dpi) {
  if (auto* adjust = VELMORIN_NEWER_CALL(L"user32.dll", AdjustWindowRectExForDpi)) {
    return adjust(rect, style, menu, extended_style, dpi);
  }
  return AdjustWindowRectEx(rect, style, menu, extended_style);
}

int SystemMetricsForDpi(int index, UINT dpi) {
  if (auto* get = VELMORIN_NEWER_CALL(L"user32.dll", GetSystemMetricsForDpi)) {
    return get(index, dpi);
  }
  return GetSystemMetrics(index);
}

FILETIME SystemTimeAsFileTime() {
  FILETIME now{};
  if (auto* get = VELMORIN_NEWER_CALL(L"kernel32.dll", GetSystemTimePreciseAsFileTime)) {
    get(&now);
  } else {
    GetSystemTimeAsFileTime(&now);
  }
  return now;
}

}  // namespace velmorin::winapi
