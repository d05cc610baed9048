#pragma once

#include "forms/win32/win32_api.h"

#include <map>
#include <string>
#include <tuple>

#include "forms/backend.h"

namespace velmorin::forms::win32 {

// Fonts are made once per description and kept for the life of the backend: the controls of a
// window all share the same two.
class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache();

  HFONT Get(const TFont& font);

  // Measured as on the screen.
  int LineHeight(const TFont& font);
  Size TextExtent(const TFont& font, const std::string& text);

 private:
  HDC MeasuringDc();

  std::map<std::tuple<std::string, int, FontStyle>, HFONT> fonts_;
  HDC dc_ = nullptr;
};

}  // namespace velmorin::forms::win32
