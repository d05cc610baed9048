#pragma once

#include <cstdint>

// What a test build of the program hands the desktop window manager, as its stand-ins for the DWM
// calls (recorded_dwm.cc) send it to the test that started it: one WM_COPYDATA per call, to the
// window whose handle VELMORIN_DWM_RECORDER gives in decimal, holding a DwmRecord and, for a
// picture held in a 32-bit DIB section, its pixels row by row as they lie in memory.
namespace velmorin::driver {

constexpr wchar_t kDwmRecorderVariable[] = L"VELMORIN_DWM_RECORDER";
// "0" there: the stand-ins say that the desktop is not composed.
constexpr wchar_t kDwmCompositionVariable[] = L"VELMORIN_DWM_COMPOSITION";
constexpr std::uintptr_t kDwmRecordTag = 0x44574D31;  // "DWM1"

enum class DwmCall : std::uint32_t { Attribute = 1, Thumbnail, LivePreview, Invalidate };

struct DwmRecord {
  DwmCall call{};
  std::uint64_t window = 0;
  // Attribute: which one, and the BOOL it was set to.
  std::uint32_t attribute = 0;
  std::uint32_t value = 0;
  // Thumbnail and LivePreview: the picture, and whether it is a DIB section drawn top-down.
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t bits_per_pixel = 0;
  std::uint32_t dib_section = 0;
  std::uint32_t top_down = 0;
  std::uint32_t flags = 0;
  // LivePreview: the offset, where one was given.
  std::uint32_t has_offset = 0;
  std::int32_t offset_x = 0;
  std::int32_t offset_y = 0;
};

}  // namespace velmorin::driver
