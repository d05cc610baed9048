#include "forms/win32/win32_iconic_bitmap.h"

#include <algorithm>
#include <utility>

namespace velmorin::forms::win32 {
namespace {

// A memory device context with a picture selected into it, for as long as it is in scope.
class Drawing {
 public:
  explicit Drawing(const IconicBitmap& picture)
      : dc_(CreateCompatibleDC(nullptr)), old_(SelectObject(dc_, picture.Bitmap())) {}
  ~Drawing() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

Size ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

void Print(HWND window, const IconicBitmap& picture, UINT flags) {
  if (picture.Empty()) return;
  const Drawing drawing(picture);
  PrintWindow(window, drawing.Dc(), flags);
}

}  // namespace

IconicBitmap::IconicBitmap(Size size) : size_(size) {
  if (size.width <= 0 || size.height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.width;
  info.bmiHeader.biHeight = -size.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  pixels_ = static_cast<DWORD*>(pixels);
}

IconicBitmap::IconicBitmap(IconicBitmap&& other) noexcept
    : size_(other.size_),
      bitmap_(std::exchange(other.bitmap_, nullptr)),
      pixels_(std::exchange(other.pixels_, nullptr)) {}

IconicBitmap::~IconicBitmap() {
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void IconicBitmap::MakeOpaque() {
  if (pixels_ == nullptr) return;
  GdiFlush();
  const auto count = static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height);
  std::for_each(pixels_, pixels_ + count, [](DWORD& pixel) { pixel |= 0xFF000000; });
}

Size FittedWithin(Size picture, Size bounds) {
  if (picture.width <= 0 || picture.height <= 0 || bounds.width <= 0 || bounds.height <= 0) {
    return {};
  }
  if (picture.width <= bounds.width && picture.height <= bounds.height) return picture;
  // The side that reaches its bound first sets the scale; the other is rounded, never past its own.
  if (static_cast<long long>(bounds.width) * picture.height <=
      static_cast<long long>(bounds.height) * picture.width) {
    return {bounds.width,
            std::clamp(MulDiv(picture.height, bounds.width, picture.width), 1, bounds.height)};
  }
  return {std::clamp(MulDiv(picture.width, bounds.height, picture.height), 1, bounds.width),
          bounds.height};
}

IconicBitmap ClientPicture(HWND form, Size bounds) {
  const Size whole = ClientSize(form);
  const Size fitted = FittedWithin(whole, bounds);
  IconicBitmap drawn(whole);
  Print(form, drawn, PW_CLIENTONLY);
  if (fitted == whole) {
    drawn.MakeOpaque();
    return drawn;
  }
  IconicBitmap picture(fitted);
  if (!drawn.Empty() && !picture.Empty()) {
    const Drawing from(drawn);
    const Drawing to(picture);
    // Averaged rather than every n-th pixel taken: the lines stay legible when scaled down.
    SetStretchBltMode(to.Dc(), HALFTONE);
    SetBrushOrgEx(to.Dc(), 0, 0, nullptr);
    StretchBlt(to.Dc(), 0, 0, fitted.width, fitted.height, from.Dc(), 0, 0, whole.width,
               whole.height, SRCCOPY);
  }
  picture.MakeOpaque();
  return picture;
}

IconicBitmap WindowPicture(HWND form) {
  RECT outer{};
  GetWindowRect(form, &outer);
  IconicBitmap picture({outer.right - outer.left, outer.bottom - outer.top});
  Print(form, picture, 0);
  picture.MakeOpaque();
  return picture;
}

}  // namespace velmorin::forms::win32
