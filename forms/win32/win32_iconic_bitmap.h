#pragma once

#include "forms/win32/win32_api.h"

#include "forms/backend.h"

// Pictures of a form as the desktop window manager takes them for the task bar's thumbnail and
// Aero Peek: 32-bit top-down DIB sections, every pixel opaque (GDI leaves the alpha byte 0, which
// DWM would show as transparent). Drawn by the form itself (PrintWindow), hidden or not.
namespace velmorin::forms::win32 {

class IconicBitmap {
 public:
  // An empty picture where the size is empty or the system refuses the bitmap.
  explicit IconicBitmap(Size size);
  IconicBitmap(IconicBitmap&& other) noexcept;
  IconicBitmap(const IconicBitmap&) = delete;
  IconicBitmap& operator=(const IconicBitmap&) = delete;
  IconicBitmap& operator=(IconicBitmap&&) = delete;
  ~IconicBitmap();

  HBITMAP Bitmap() const { return bitmap_; }
  Size Dimensions() const { return size_; }
  bool Empty() const { return bitmap_ == nullptr; }
  // Every pixel made opaque, once everything is drawn.
  void MakeOpaque();

 private:
  Size size_;
  HBITMAP bitmap_ = nullptr;
  DWORD* pixels_ = nullptr;
};

// The largest size of picture's proportions within bounds, never larger than picture itself.
Size FittedWithin(Size picture, Size bounds);

// The form's client area as it draws it now, scaled down to fit within bounds, its proportions
// kept.
IconicBitmap ClientPicture(HWND form, Size bounds);
// The whole form, frame included, at its own size.
IconicBitmap WindowPicture(HWND form);

}  // namespace velmorin::forms::win32
