#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/forms/test_form.h"

// The form's own rules, on the fake backend: reading its description, showing and placing it, its
// focus, and its controls' texts and scroll bars. What every backend does is the contract's.
namespace velmorin::forms {
namespace {

TEST_F(FormTest, CreatesControlsInOrderBindsThemAndStaysHidden) {
  Create();
  ASSERT_EQ(Window().controls.size(), 2u);
  EXPECT_EQ(form->TopLabel->Name(), "TopLabel");
  EXPECT_EQ(form->OkButton->Name(), "OkButton");
  EXPECT_EQ(form->Timer->Name(), "Timer");
  EXPECT_EQ(LabelPeer().text, "Label1");
  EXPECT_FALSE(LabelPeer().IsButton());
  EXPECT_EQ(ButtonPeer().text, "Chiudi");
  EXPECT_TRUE(ButtonPeer().IsButton());
  EXPECT_EQ(Window().caption, "Test....");
  EXPECT_FALSE(Window().visible);
  EXPECT_EQ(Window().place, (Point{340, 375}));
  EXPECT_EQ(app.MainForm(), form);
  // The timer is armed by binding its handler, before anything is shown.
  EXPECT_TRUE(backend.Timer().armed);
  EXPECT_EQ(form->Timer->Interval(), 1000u);
}

TEST(FormReadingTest, AFieldWithoutControlIsAnErrorNamingFormAndField) {
  FormDescription<TTestForm> description = TestDescription();
  description.controls.pop_back();  // no Timer
  ExpectReadError(description, "Error reading TestForm.Timer: No control of that name");
}

TEST(FormReadingTest, AControlWithoutFieldOrBoundTwiceIsAnErrorNamingIt) {
  FormDescription<TTestForm> without_field = TestDescription();
  std::get<LabelDescription<TTestForm>>(without_field.controls[0]).field.member = nullptr;
  ExpectReadError(without_field, "Error reading TopLabel.Name: Field TopLabel not found");

  FormDescription<TTestForm> twice = TestDescription();
  twice.controls.push_back(twice.controls[0]);
  ExpectReadError(twice, "Error reading TopLabel.Name: Field TopLabel is bound twice");
}

TEST_F(FormTest, ShowRunsTheShowHandlerBeforeTheWindowIsVisible) {
  Create();
  app.Run();
  EXPECT_TRUE(Window().visible);
  EXPECT_EQ(LabelPeer().texts_on_screen, std::vector<std::string>{"shown"});
  EXPECT_EQ(Window().focused, &ButtonPeer());
}

TEST_F(FormTest, CentresOnTheVirtualScreenAtFirstShowOnly) {
  backend.virtual_screen = {3840, 1200};
  Create();
  const Size inner = Window().inner;
  app.Run();
  const Size outer{inner.width + 16, inner.height + 39};  // the fake frame
  EXPECT_EQ(Window().place, (Point{(3840 - outer.width) / 2, (1200 - outer.height) / 2}));
  EXPECT_EQ(form->BoundsRect(),
            (Rect{Window().place.x, Window().place.y, outer.width, outer.height}));

  const int moves = Window().moves;
  form->Hide();
  form->Show();
  EXPECT_EQ(Window().moves, moves);
}

TEST_F(FormTest, AFrameAddedAfterTheFirstShowIsCentredOnceWithIt) {
  Create();
  Window().frame.reset();
  app.Run();
  const Size inner = kTestInner;
  EXPECT_EQ(Window().place, (Point{(1920 - inner.width) / 2, (1080 - inner.height) / 2}));
  Window().Framed({1, 24, 1, 1});
  const Point framed{(1920 - inner.width - 2) / 2, (1080 - inner.height - 25) / 2};
  EXPECT_EQ(Window().place, framed);
  // Later changes of the frame (a theme, the user's moves) leave the window where it is.
  Window().Framed({4, 30, 4, 4});
  EXPECT_EQ(Window().place, framed);
}

TEST_F(FormTest, ActivationGivesTheFocusToTheButton) {
  Create();
  app.Run();
  Window().focused = nullptr;
  Window().Activate();
  EXPECT_EQ(Window().focused, &ButtonPeer());
}

// A native label may draw a new text at once, in the box it has at that moment: the box must
// already hold the whole text, whether the text grows, shrinks or goes past the window's edge.
TEST_F(FormTest, ALabelShowsEachNewTextWholeAtOnce) {
  Create();
  app.Run();
  const std::vector<std::string> captions = {"shown, and longer", "x", std::string(40, 'y'),
                                             std::string(60, 'z'), "short"};
  for (const std::string& caption : captions) {
    form->TopLabel->SetCaption(caption);
    Window().ChangeDensity(caption.size() % 2 == 0 ? 144 : 96);
  }
  EXPECT_EQ(LabelPeer().texts_on_screen.size(), captions.size() + 1);
  EXPECT_EQ(LabelPeer().clipped_on_screen, std::vector<std::string>{});
}

TEST_F(FormTest, AWindowSmallerThanItsControlsScrollsThem) {
  Create();
  app.Run();
  Window().Resize({200, 60});
  EXPECT_TRUE(Window().horizontal.visible);
  EXPECT_TRUE(Window().vertical.visible);
  EXPECT_EQ(Window().horizontal, (ScrollBar{true, 339, 183, 0}));
  EXPECT_EQ(Window().vertical, (ScrollBar{true, 81, 43, 0}));

  Window().Scroll(Orientation::Horizontal, 100);
  Window().Scroll(Orientation::Vertical, 1000);  // clamped to 81 - 43
  EXPECT_EQ(ButtonPeer().bounds, (Rect{164, 18, 75, 25}));
  EXPECT_EQ(form->ScrollOffset(), (Point{100, 38}));

  // Made large again, the bars go and the controls return to their places.
  Window().Resize(kTestInner);
  EXPECT_FALSE(Window().horizontal.visible);
  EXPECT_FALSE(Window().vertical.visible);
  EXPECT_EQ(ButtonPeer().bounds, (Rect{264, 56, 75, 25}));
}

}  // namespace
}  // namespace velmorin::forms
