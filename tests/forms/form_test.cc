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
  Window().frame_state = FrameState::Untold;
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

// Asked for but not told yet, the frame holds the first showing back a short while: told within
// it, the window is centred by it before it is shown; told after it, or never, the window shows
// centred without it, and is centred again once, when it is told.
TEST(FormPlacingTest, AFramePendingHoldsTheFirstShowingUntilItIsToldOrTheWaitEnds) {
  const Margins told{2, 20, 2, 2};
  const Point with_frame{(1920 - kTestInner.width - 4) / 2, (1080 - kTestInner.height - 22) / 2};
  const Point without{(1920 - kTestInner.width) / 2, (1080 - kTestInner.height) / 2};
  for (const bool in_time : {true, false}) {
    SCOPED_TRACE(in_time ? "told in time" : "told late");
    fake::FakeBackend backend;
    TApplication app{backend};
    TTestForm* form = nullptr;
    app.CreateForm(form, TestDescription());
    fake::FakeWindow& window = backend.Window();
    window.frame_state = FrameState::Pending;
    app.Run();
    EXPECT_FALSE(window.visible);
    EXPECT_TRUE(form->Visible()) << "shown as far as the form goes: its show handler ran";
    EXPECT_EQ(window.place, without);
    fake::FakeTimer& hold = backend.Timer(1);
    ASSERT_TRUE(hold.armed);
    if (in_time) {
      window.Framed(told);
      EXPECT_FALSE(hold.armed);
    } else {
      hold.Tick();
      EXPECT_TRUE(window.visible);
      EXPECT_EQ(window.place, without);
      window.Framed(told);
    }
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.place, with_frame);
    EXPECT_EQ(window.focused, window.Control(1));
    window.Framed({4, 30, 4, 4});
    EXPECT_EQ(window.place, with_frame) << "centred by the frame once only";
  }
}

TEST_F(FormTest, AFormHiddenWhileItsShowingIsHeldStaysHidden) {
  Create();
  Window().frame_state = FrameState::Pending;
  app.Run();
  form->Hide();
  EXPECT_FALSE(backend.Timer(1).armed);
  Window().Framed({2, 20, 2, 2});
  EXPECT_FALSE(Window().visible);
}

// The system may show a window elsewhere than it was put while it was off screen (an X11 window
// manager held up at the program's start): it is put back, once. Where the window is after the
// user moved it stays the user's, shown again or not.
TEST_F(FormTest, AWindowThatAppearsElsewhereThanItWasPutIsPutBackOnce) {
  Create();
  app.Run();
  const Point centred = Window().place;
  const int moves = Window().moves;
  Window().AppearAt({10, 10});
  EXPECT_EQ(Window().place, centred);
  EXPECT_EQ(Window().moves, moves + 1);

  Window().AppearAt({30, 40});  // the user moved it, then minimised and restored it
  EXPECT_EQ(Window().place, (Point{30, 40}));
  form->Hide();
  form->Show();
  Window().AppearAt({30, 40});
  EXPECT_EQ(Window().moves, moves + 1);
}

// Maximised before it appeared, the window is where the system put it: putting it back would end
// its maximised state.
TEST_F(FormTest, AWindowMaximisedBeforeItAppearsIsLeftWhereTheSystemPutsIt) {
  Create();
  app.Run();
  form->ShowState(WindowState::Maximized);
  const int moves = Window().moves;
  Window().AppearAt({0, 0});
  EXPECT_EQ(Window().moves, moves);
  EXPECT_EQ(Window().state, WindowState::Maximized);
}

// Where the system places every window itself, the layer never moves one, and holds nothing back.
TEST_F(FormTest, WhereTheSystemPlacesWindowsAFormIsNeverMoved) {
  backend.places_windows = false;
  Create();
  Window().frame_state = FrameState::Pending;
  app.Run();
  EXPECT_TRUE(Window().visible);
  Window().AppearAt({5, 5});
  Window().Framed({1, 24, 1, 1});
  EXPECT_EQ(Window().moves, 0);
  EXPECT_EQ(backend.timers.size(), 1u) << "the form's own timer only";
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
