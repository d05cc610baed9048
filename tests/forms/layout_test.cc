#include "forms/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/forms/fake_backend.h"

namespace velmorin::forms {
namespace {

TEST(MulDivTest, RoundsHalfAwayFromZero) {
  struct Case {
    int value, numerator, denominator, expected;
  };
  for (const Case& c :
       {Case{16, 19, 13, 23}, Case{13, 3, 2, 20}, Case{5, 1, 2, 3}, Case{-5, 1, 2, -3},
        Case{7, 1, 3, 2}, Case{339, 20, 13, 522}, Case{11, 144, 96, 17}, Case{0, 5, 7, 0}}) {
    EXPECT_EQ(MulDiv(c.value, c.numerator, c.denominator), c.expected)
        << c.value << " * " << c.numerator << " / " << c.denominator;
  }
}

TEST(DesktopCenterTest, CentresOnTheVirtualScreenNeverBelowZero) {
  struct Case {
    Size screen, outer;
    Point expected;
  };
  for (const Case& c : {
           Case{{1920, 1080}, {385, 118}, {767, 481}},
           Case{{3840, 1080}, {393, 130}, {1723, 475}},  // two monitors side by side
           Case{{1921, 1081}, {400, 200}, {760, 440}},   // div drops the half pixel
           Case{{300, 100}, {385, 118}, {0, 0}},         // window larger than the screen
       }) {
    EXPECT_EQ(DesktopCenter(c.screen, c.outer), c.expected)
        << c.screen.width << "x" << c.screen.height;
  }
}

TEST(ClassicInnerSizeTest, RemovesTheClassicSizableFrame) {
  EXPECT_EQ(ClassicInnerSize({385, 118}), (Size{377, 91}));
}

TEST(LayOutScrollBarsTest, ShowsABarOnlyWhereTheControlsReachPastTheViewport) {
  const Size thickness{17, 15};
  const Size content{339, 81};
  struct Case {
    const char* what;
    Size inner;
    bool horizontal, vertical;
  };
  for (const Case& c : {
           Case{"as laid out", {377, 91}, false, false},
           Case{"exactly fits", {339, 81}, false, false},
           Case{"too narrow", {300, 120}, true, false},
           Case{"too low", {400, 60}, false, true},
           Case{"both", {300, 60}, true, true},
           // The horizontal bar takes 15 px of height, which then is too little.
           Case{"narrow brings vertical", {300, 90}, true, true},
           // The vertical bar takes 17 px of width, which then is too little.
           Case{"low brings horizontal", {350, 70}, true, true},
           Case{"narrow, height to spare", {300, 96}, true, false},
       }) {
    const ScrollLayout layout = LayOutScrollBars(c.inner, content, thickness, {});
    EXPECT_EQ(layout.horizontal.visible, c.horizontal) << c.what;
    EXPECT_EQ(layout.vertical.visible, c.vertical) << c.what;
  }
}

TEST(LayOutScrollBarsTest, ClampsTheOffsetToTheContentAndResetsItWithoutBar) {
  const ScrollLayout scrolled = LayOutScrollBars({300, 120}, {339, 81}, {17, 17}, {500, 40});
  EXPECT_EQ(scrolled.horizontal, (ScrollBar{true, 339, 300, 39}));
  EXPECT_EQ(scrolled.offset, (Point{39, 0}));

  const ScrollLayout negative = LayOutScrollBars({300, 120}, {339, 81}, {17, 17}, {-5, 0});
  EXPECT_EQ(negative.offset, (Point{0, 0}));

  const ScrollLayout none = LayOutScrollBars({377, 91}, {339, 81}, {17, 17}, {20, 10});
  EXPECT_EQ(none.horizontal, ScrollBar{});
  EXPECT_EQ(none.vertical, ScrollBar{});
  EXPECT_EQ(none.offset, (Point{0, 0}));
}

TEST(ScaleForScreenTest, ScalesTheFontByDensityThenTheControlsByTextHeight) {
  fake::FakeBackend backend;
  const TFont design{"MS Sans Serif", 11, FontStyle::Regular};
  struct Case {
    int pixels_per_inch, line_height_extra;
    int font_size;
    Scale controls;
  };
  for (const Case& c : {
           Case{96, 2, 11, {}},         // 13 px at 96 dpi: the layout as drawn
           Case{96, 3, 11, {14, 13}},   // a substitute font one pixel higher
           Case{144, 3, 17, {20, 13}},  // 150 %
           Case{192, 4, 22, {26, 13}},  // 200 %
           Case{120, 2, 14, {16, 13}},  // 125 %
       }) {
    backend.line_height = [&](const TFont& f) { return f.size + c.line_height_extra; };
    const ScreenScaling scaling = ScaleForScreen(design, 96, 13, c.pixels_per_inch, backend);
    EXPECT_EQ(scaling.window_font.size, c.font_size) << c.pixels_per_inch;
    EXPECT_EQ(scaling.window_font.name, "MS Sans Serif");
    EXPECT_EQ(scaling.controls, c.controls) << c.pixels_per_inch;
  }
}

}  // namespace
}  // namespace velmorin::forms
