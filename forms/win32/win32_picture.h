#pragma once

#include "forms/win32/win32_api.h"

#include "forms/backend.h"

// Pictures of a form as the desktop window manager takes them for the task bar's thumbnail and
// Aero Peek: 32-bit top-down DIB sections, every pixel opaque (GDI leaves the alpha byte 0, which
// DWM would show as transparent). Drawn by the form itself (PrintWindow), hidden or not.
namespace velmorin::forms::win32 {

class Picture {
 public:
  // An empty picture where the size is empty or the system refuses the bitmap.
  explicit Picture(Size size);
  Picture(Picture&& other) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  Picture& operator=(Picture&&) = delete;
  ~Picture();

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
Picture ClientPicture(HWND form, Size bounds);
// The whole form, frame included, at its own size.
Picture WindowPicture(HWND form);

}  // namespace velmorin::forms::win32
