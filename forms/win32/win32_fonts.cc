#include "forms/win32/win32_fonts.h"

#include "winapi/utf16.h"

namespace velmorin::forms::win32 {
namespace {

// A font selected into a device context, for as long as it is in scope.
class Selected {
 public:
  Selected(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
  ~Selected() { SelectObject(dc_, old_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

  int LineHeight() const {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight;
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace

FontCache::~FontCache() {
  if (dc_ != nullptr) DeleteDC(dc_);
  for (auto& [key, font] : fonts_) DeleteObject(font);
}

// A memory device context of the screen's kind measures as the screen does, and is made once
// rather than taken from the system and given back at each measurement.
HDC FontCache::MeasuringDc() {
  if (dc_ == nullptr) dc_ = CreateCompatibleDC(nullptr);
  return dc_;
}

HFONT FontCache::Get(const TFont& font) {
  const auto key = std::make_tuple(font.name, font.size, font.style);
  if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  LOGFONTW description{};
  description.lfHeight = -font.size;  // negative: the em size, without internal leading
  description.lfWeight = font.style == FontStyle::Bold ? FW_BOLD : FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfQuality = DEFAULT_QUALITY;
  // A missing family is replaced by the font mapper with the closest one at the same height.
  winapi::ToUtf16(font.name).copy(description.lfFaceName, LF_FACESIZE - 1);
  HFONT handle = CreateFontIndirectW(&description);
  if (handle == nullptr) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, handle);
  return handle;
}

int FontCache::LineHeight(const TFont& font) {
  return Selected(MeasuringDc(), Get(font)).LineHeight();
}

Size FontCache::TextExtent(const TFont& font, const std::string& text) {
  const std::wstring wide = winapi::ToUtf16(text);
  const HDC dc = MeasuringDc();
  const Selected selected(dc, Get(font));
  SIZE extent{0, 0};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
  if (wide.empty()) extent.cy = selected.LineHeight();
  return {extent.cx, extent.cy};
}

}  // namespace velmorin::forms::win32
