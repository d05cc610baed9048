#include "forms/layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace velmorin::forms {

int MulDiv(int value, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = std::int64_t{value} * numerator;
  const std::int64_t half = std::abs(std::int64_t{denominator}) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const std::int64_t magnitude = (std::abs(product) + half) / std::abs(std::int64_t{denominator});
  return static_cast<int>(negative ? -magnitude : magnitude);
}

ScreenScaling ScaleForScreen(const TFont& design_font, int design_pixels_per_inch,
                             int design_line_height, int pixels_per_inch, const Screen& screen) {
  ScreenScaling scaling{design_font, {}};
  scaling.window_font.size = MulDiv(design_font.size, pixels_per_inch, design_pixels_per_inch);
  const int line_height = screen.LineHeight(scaling.window_font);
  if (line_height != design_line_height && line_height > 0 && design_line_height > 0) {
    scaling.controls = {line_height, design_line_height};
  }
  return scaling;
}

Size ClassicInnerSize(Size outer) {
  constexpr int kBorder = 4;
  constexpr int kCaption = 19;
  return {outer.width - 2 * kBorder, outer.height - 2 * kBorder - kCaption};
}

Point DesktopCenter(Size virtual_screen, Size outer) {
  return {std::max(0, (virtual_screen.width - outer.width) / 2),
          std::max(0, (virtual_screen.height - outer.height) / 2)};
}

ScrollLayout LayOutScrollBars(Size inner, Size content, Size thickness, Point wanted) {
  bool horizontal = content.width > inner.width;
  bool vertical = content.height > inner.height;
  // A bar takes room from the other direction, which may then need its own bar.
  if (horizontal && !vertical) vertical = content.height > inner.height - thickness.height;
  if (vertical && !horizontal) horizontal = content.width > inner.width - thickness.width;

  const Size view{std::max(0, inner.width - (vertical ? thickness.width : 0)),
                  std::max(0, inner.height - (horizontal ? thickness.height : 0))};
  ScrollLayout layout;
  if (horizontal) {
    const int position = std::clamp(wanted.x, 0, std::max(0, content.width - view.width));
    layout.horizontal = {true, content.width, view.width, position};
    layout.offset.x = position;
  }
  if (vertical) {
    const int position = std::clamp(wanted.y, 0, std::max(0, content.height - view.height));
    layout.vertical = {true, content.height, view.height, position};
    layout.offset.y = position;
  }
  return layout;
}

}  // namespace velmorin::forms
