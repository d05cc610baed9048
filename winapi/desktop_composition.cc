#include "winapi/desktop_composition.h"

#include <dwmapi.h>

namespace velmorin::winapi {
namespace {

// The call named, as a pointer of the type the system's header declares for it (decltype takes
// the type only: nothing is imported).
#define VELMORIN_DWM_CALL(function)                                                                \
  [] {                                                                                             \
    static auto* const address = reinterpret_cast<decltype(::function)*>(DwmProcedure(#function)); \
    return address;                                                                                \
  }()

void SetAttribute(HWND window, DWORD attribute, BOOL value) {
  if (auto* set = VELMORIN_DWM_CALL(DwmSetWindowAttribute)) {
    set(window, attribute, &value, sizeof value);
  }
}

}  // namespace

bool CompositionEnabled() {
  BOOL enabled = FALSE;
  auto* enabled_now = VELMORIN_DWM_CALL(DwmIsCompositionEnabled);
  return enabled_now != nullptr && SUCCEEDED(enabled_now(&enabled)) && enabled;
}

void UseIconicPictures(HWND window) {
  SetAttribute(window, DWMWA_FORCE_ICONIC_REPRESENTATION, TRUE);
  SetAttribute(window, DWMWA_HAS_ICONIC_BITMAP, TRUE);
}

void SetIconicThumbnail(HWND window, HBITMAP picture) {
  if (auto* set = VELMORIN_DWM_CALL(DwmSetIconicThumbnail)) set(window, picture, 0);
}

void SetIconicLivePreview(HWND window, HBITMAP picture, POINT offset) {
  if (auto* set = VELMORIN_DWM_CALL(DwmSetIconicLivePreviewBitmap)) {
    set(window, picture, &offset, 0);
  }
}

void InvalidateIconicPictures(HWND window) {
  if (auto* invalidate = VELMORIN_DWM_CALL(DwmInvalidateIconicBitmaps)) invalidate(window);
}

}  // namespace velmorin::winapi
