#include "forms/win32/win32_fonts.h"

#include "winapi/utf16.h"

namespace velmorin::forms::win32 {
namespace {

// The screen's device context with a font selected, for as long as it is in scope.
class ScreenDc {
 public:
  explicit ScreenDc(HFONT font) : dc_(GetDC(nullptr)), old_(SelectObject(dc_, font)) {}
  ~ScreenDc() {
    SelectObject(dc_, old_);
    ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;

  HDC Handle() const { return dc_; }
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
  for (auto& [key, font] : fonts_) DeleteObject(font);
}

HFONT FontCache::Get(const TFont& font) {
  const auto key = std::make_tuple(font.name, font.height, font.style);
  if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  LOGFONTW description{};
  description.lfHeight = -font.height;  // negative: the character height, without leading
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

int FontCache::TextHeight(const TFont& font) { return ScreenDc(Get(font)).LineHeight(); }

Size FontCache::TextExtent(const TFont& font, const std::string& text) {
  const std::wstring wide = winapi::ToUtf16(text);
  const ScreenDc dc(Get(font));
  SIZE extent{0, 0};
  GetTextExtentPoint32W(dc.Handle(), wide.c_str(), static_cast<int>(wide.size()), &extent);
  if (wide.empty()) extent.cy = dc.LineHeight();
  return {extent.cx, extent.cy};
}

}  // namespace velmorin::forms::win32
