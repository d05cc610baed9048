#pragma once

#include "forms/backend.h"

// The layer's rules for sizes, places and scroll bars, as plain functions.
namespace velmorin::forms {

// value × numerator / denominator, rounded half away from zero, as the system's MulDiv does.
int MulDiv(int value, int numerator, int denominator);

// A ratio by which positions, sizes and fonts are scaled.
struct Scale {
  int numerator = 1;
  int denominator = 1;
  int Apply(int value) const { return MulDiv(value, numerator, denominator); }
  Rect Apply(const Rect& r) const {
    return {Apply(r.left), Apply(r.top), Apply(r.width), Apply(r.height)};
  }
  Size Apply(const Size& s) const { return {Apply(s.width), Apply(s.height)}; }
  bool operator==(const Scale&) const = default;
};

// The scale that takes a value laid out at scale from to scale to; exact when they are the same.
inline Scale Between(Scale from, Scale to) {
  return {to.numerator * from.denominator, to.denominator * from.numerator};
}

// Controls are laid out for a window font of a given line height at a given density. On a screen
// of pixels_per_inch the window font grows with the density; if its line height (as the screen
// measures it) then differs from the layout's, the controls grow by the ratio of the two heights.
// Always from the design values, so that a return to a density gives back its layout.
struct ScreenScaling {
  TFont window_font;
  Scale controls;
};
ScreenScaling ScaleForScreen(const TFont& design_font, int design_pixels_per_inch,
                             int design_line_height, int pixels_per_inch, const Screen& screen);

// The inner area that a window of the given outer size had under the classic sizable frame
// (4-pixel border, 19-pixel caption) the layout was drawn with. Today's frames differ, so the
// layer keeps the inner area and lets the frame add its own size.
Size ClassicInnerSize(Size outer);

// Left and top of a window of the given outer size centred on the virtual screen, never less
// than 0.
Point DesktopCenter(Size virtual_screen, Size outer);

// Which scroll bars a window shows when its controls reach to content (right and bottom edges,
// in unscrolled coordinates), and where they stand, starting from the wanted offset.
struct ScrollLayout {
  ScrollBar horizontal;
  ScrollBar vertical;
  Point offset;
};
ScrollLayout LayOutScrollBars(Size inner, Size content, Size thickness, Point wanted);

}  // namespace velmorin::forms
