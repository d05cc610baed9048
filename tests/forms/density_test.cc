#include <gtest/gtest.h>

#include "tests/forms/test_form.h"

// The form's layout for the screen's density: scaled from the design when it is made, and again
// whenever the window moves to a screen of another density, on the fake backend.
namespace velmorin::forms {
namespace {

TEST_F(FormTest, TheInnerAreaIsTheClassicOneScaledLikeTheControls) {
  backend.pixels_per_inch = 144;
  backend.line_height = [](const TFont& font) { return font.size + 3; };  // 17 -> 20
  Create();
  EXPECT_EQ(form->ControlScale(), (Scale{20, 13}));
  EXPECT_EQ(Window().inner, (Size{580, 140}));  // 377 x 91 × 20/13
  EXPECT_EQ(ButtonPeer().bounds, (Rect{406, 86, 115, 38}));
  EXPECT_EQ(ButtonPeer().font, (TFont{"MS Sans Serif", 17, FontStyle::Regular}));
  EXPECT_EQ(LabelPeer().font, (TFont{"Arial", 25, FontStyle::Bold}));
  EXPECT_EQ(LabelPeer().bounds.left, 25);
  EXPECT_EQ(LabelPeer().bounds.top, 12);
  EXPECT_FALSE(Window().horizontal.visible);
  EXPECT_FALSE(Window().vertical.visible);
}

TEST_F(FormTest, AtTheLayoutsOwnDensityNothingIsScaled) {
  Create();
  EXPECT_EQ(Window().inner, kTestInner);
  EXPECT_EQ(ButtonPeer().bounds, (Rect{264, 56, 75, 25}));
  EXPECT_EQ(ButtonPeer().font, (TFont{"MS Sans Serif", 11, FontStyle::Regular}));
  EXPECT_EQ(LabelPeer().font, (TFont{"Arial", 16, FontStyle::Bold}));
}

// What a window of the test form looks like at one density.
struct Layout {
  int pixels_per_inch;
  TFont window_font;
  Scale controls;
  Size inner;
  Rect button;
  TFont label_font;
  Rect label;  // "Label1": six characters half the font's height wide
};

// With the fake's text height of font height + 2: at 120 dpi the window font is 14 (13.75), its
// text 16 high; at 144 it is 17 (16.5) and 19. Every value is the design's scaled from scratch.
const Layout kAt96{96,
                   {"MS Sans Serif", 11, FontStyle::Regular},
                   {},
                   kTestInner,
                   {264, 56, 75, 25},
                   {"Arial", 16, FontStyle::Bold},
                   {16, 8, 48, 18}};
const Layout kAt120{120,
                    {"MS Sans Serif", 14, FontStyle::Regular},
                    {16, 13},
                    {464, 112},
                    {325, 69, 92, 31},
                    {"Arial", 20, FontStyle::Bold},
                    {20, 10, 60, 22}};
const Layout kAt144{144,
                    {"MS Sans Serif", 17, FontStyle::Regular},
                    {19, 13},
                    {551, 133},
                    {386, 82, 110, 37},  // 75 × 16/13 = 92, then × 19/16 would give 109
                    {"Arial", 23, FontStyle::Bold},
                    {23, 12, 69, 25}};

class DensityTest : public FormTest {
 protected:
  void ExpectLayout(const Layout& layout) {
    SCOPED_TRACE(layout.pixels_per_inch);
    EXPECT_EQ(form->PixelsPerInch(), layout.pixels_per_inch);
    EXPECT_EQ(form->Font(), layout.window_font);
    EXPECT_EQ(form->ControlScale(), layout.controls);
    EXPECT_EQ(Window().inner, layout.inner);
    EXPECT_EQ(form->ClientSize(), layout.inner);
    EXPECT_EQ(ButtonPeer().bounds, layout.button);
    EXPECT_EQ(ButtonPeer().font, layout.window_font);
    EXPECT_EQ(LabelPeer().font, layout.label_font);
    EXPECT_EQ(LabelPeer().bounds, layout.label);
    EXPECT_EQ(form->TopLabel->BoundsRect(), layout.label);
    EXPECT_FALSE(Window().horizontal.visible);
    EXPECT_FALSE(Window().vertical.visible);
  }
};

TEST_F(DensityTest, EachDensityIsLaidOutFromTheDesignAndTheWindowStaysPut) {
  Create();
  ExpectLayout(kAt96);
  const Point place = Window().place;
  const int moves = Window().moves;
  for (const Layout* layout : {&kAt144, &kAt96, &kAt120, &kAt144, &kAt120, &kAt96}) {
    Window().ChangeDensity(layout->pixels_per_inch);
    ExpectLayout(*layout);
  }
  // The system moves the window to the new screen; the layer does not move it again.
  EXPECT_EQ(Window().place, place);
  EXPECT_EQ(Window().moves, moves);
  EXPECT_TRUE(backend.boxes.empty());
}

// Windows asks the window's size at the new density before it moves it there, then gives it
// the size answered. Asking changes nothing; the layer never resizes the window itself.
TEST_F(DensityTest, TheSizeAnsweredForADensityIsTheOneTheWindowThenTakes) {
  Create();
  for (const Layout* layout : {&kAt120, &kAt144, &kAt96}) {
    SCOPED_TRACE(layout->pixels_per_inch);
    const Rect button = ButtonPeer().bounds;
    const TFont font = form->Font();
    const Size inner = form->ClientSize();
    const Size answer = Window().AskSize(layout->pixels_per_inch);
    EXPECT_EQ(answer, layout->inner);
    EXPECT_EQ(ButtonPeer().bounds, button);
    EXPECT_EQ(form->Font(), font);
    EXPECT_EQ(form->ClientSize(), inner);

    Window().MoveToDensity(layout->pixels_per_inch, answer);
    ExpectLayout(*layout);
    EXPECT_EQ(form->ClientSize(), answer);
  }
  EXPECT_EQ(Window().inner_sizes_set, 1) << "only when the window was made";
}

// Older systems scale the old size by themselves; the window keeps what it is given, with scroll
// bars where that is smaller than its controls.
TEST_F(DensityTest, AWindowGivenAnotherSizeByTheSystemKeepsIt) {
  Create();
  app.Run();
  Window().MoveToDensity(144, {566, 137});  // 377 x 91 × 1.5
  EXPECT_EQ(form->ClientSize(), (Size{566, 137}));
  EXPECT_EQ(Window().inner, (Size{566, 137}));
  EXPECT_EQ(ButtonPeer().bounds, kAt144.button);
  EXPECT_FALSE(Window().horizontal.visible);
  EXPECT_FALSE(Window().vertical.visible);

  Window().MoveToDensity(120, {400, 100});
  EXPECT_EQ(Window().inner, (Size{400, 100}));
  EXPECT_EQ(ButtonPeer().bounds, kAt120.button);
  EXPECT_TRUE(Window().horizontal.visible);  // the button's right edge at 417
  EXPECT_TRUE(Window().vertical.visible);    // and its bottom at 100, under the bar
  EXPECT_EQ(Window().inner_sizes_set, 1);
}

TEST_F(DensityTest, AWindowOpenedOnADenserScreenIsLaidOutForThatScreen) {
  backend.window_pixels_per_inch = 144;  // the primary screen stays at 96
  Create();
  ExpectLayout(kAt144);
  Window().ChangeDensity(96);
  ExpectLayout(kAt96);
}

TEST_F(DensityTest, ScrollBarsFollowTheNewSizesAndThickness) {
  Create();
  app.Run();
  form->TopLabel->SetCaption(std::string(46, 'x'));  // right edge 16 + 368 = 384, past 377
  EXPECT_EQ(Window().horizontal, (ScrollBar{true, 384, 360, 0}));
  EXPECT_EQ(Window().vertical, (ScrollBar{true, 81, 74, 0}));
  Window().Scroll(Orientation::Horizontal, 10);

  // At 144: 23 + 46 × 23/2 = 552, one pixel past 551; the button's bottom 82 + 37 = 119. The
  // offset keeps to the same part of the content: 10 × 19/13.
  Window().ChangeDensity(144, Size{25, 25});
  EXPECT_EQ(Window().inner, (Size{551, 133}));
  EXPECT_EQ(Window().horizontal, (ScrollBar{true, 552, 526, 15}));
  EXPECT_EQ(Window().vertical, (ScrollBar{true, 119, 108, 0}));
  EXPECT_EQ(ButtonPeer().bounds, (Rect{386 - 15, 82, 110, 37}));
  EXPECT_EQ(LabelPeer().bounds, (Rect{23 - 15, 12, 529, 25}));

  Window().ChangeDensity(96);
  EXPECT_EQ(Window().horizontal, (ScrollBar{true, 384, 360, 10}));
  EXPECT_EQ(Window().vertical, (ScrollBar{true, 81, 74, 0}));

  // A caption that fits at one density and not at another.
  form->TopLabel->SetCaption(std::string(45, 'x'));  // 16 + 360 = 376
  EXPECT_FALSE(Window().horizontal.visible);
  Window().ChangeDensity(144);  // 23 + 45 × 23/2 = 540 of 551
  EXPECT_FALSE(Window().horizontal.visible);
  EXPECT_FALSE(Window().vertical.visible);
  EXPECT_EQ(ButtonPeer().bounds, kAt144.button);
}

TEST_F(DensityTest, AControlPlacedAtOneDensityComesBackExactlyToIt) {
  Create();
  Window().ChangeDensity(144);
  form->OkButton->SetBounds({386, 100, 110, 37});
  Window().ChangeDensity(96);
  EXPECT_EQ(ButtonPeer().bounds, (Rect{264, 68, 75, 25}));  // 100 × 13/19 = 68.4
  // From what was set at 144, × 16/19, not from the design.
  Window().ChangeDensity(120);
  EXPECT_EQ(ButtonPeer().bounds, (Rect{325, 84, 93, 31}));
  Window().ChangeDensity(144);
  EXPECT_EQ(ButtonPeer().bounds, (Rect{386, 100, 110, 37}));
}

}  // namespace
}  // namespace velmorin::forms
