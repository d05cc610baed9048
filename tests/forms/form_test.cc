#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/exceptions.h"
#include "forms/form_description.h"
#include "tests/forms/fake_platform.h"

// The form layer's shared behaviour, on a small form of the same shape as the program's and on
// the fake backend.
namespace velmorin::forms {
namespace {

using fake::Box;
using fake::FakePlatform;

class TTestForm : public TForm {
 public:
  explicit TTestForm(TApplication& owner);

  VELMORIN_FIELD(TLabel, TopLabel);
  VELMORIN_FIELD(TButton, OkButton);
  VELMORIN_FIELD(TTimer, Timer);

  void TimerTimer(TObject* sender) {
    senders.push_back(sender);
    if (!tick_failure.empty()) throw Exception(tick_failure);
    if (abort_tick) throw EAbort("silent");
    TopLabel->SetCaption("tick " + std::to_string(++ticks));
  }
  void OkButtonClick(TObject* /*sender*/) { Close(); }
  void FormShow(TObject* /*sender*/) {
    if (!show_failure.empty()) throw std::runtime_error(show_failure);
    TopLabel->SetCaption("shown");
  }

  int ticks = 0;
  std::vector<TObject*> senders;
  std::string tick_failure;
  bool abort_tick = false;
  std::string show_failure;
};

#define MEMBER(name) VELMORIN_MEMBER(TTestForm, name)

FormDescription<TTestForm> TestDescription() {
  return {
      .name = "TestForm",
      .bounds = {340, 375, 385, 118},
      .caption = "Test....",
      .font = {"MS Sans Serif", 11, FontStyle::Regular},
      .position = TPosition::poDesktopCenter,
      .on_show = MEMBER(FormShow),
      .controls =
          {
              LabelDescription<TTestForm>{.field = MEMBER(TopLabel),
                                          .bounds = {16, 8, 51, 19},
                                          .caption = "Label1",
                                          .font = {"Arial", 16, FontStyle::Bold}},
              ButtonDescription<TTestForm>{.field = MEMBER(OkButton),
                                           .bounds = {264, 56, 75, 25},
                                           .caption = "Chiudi",
                                           .on_click = MEMBER(OkButtonClick)},
              TimerDescription<TTestForm>{.field = MEMBER(Timer), .on_timer = MEMBER(TimerTimer)},
          },
  };
}

// Which description the next TTestForm reads; tests change it to break the binding.
FormDescription<TTestForm> next_description = TestDescription();

TTestForm::TTestForm(TApplication& owner) : TForm(owner) { ReadForm(*this, next_description); }

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { next_description = TestDescription(); }

  TTestForm& Create() {
    app.CreateForm(form);
    return *form;
  }
  fake::FakeWindow& Window() { return platform.Window(); }
  fake::FakeControl& LabelPeer() { return *Window().Control(0); }
  fake::FakeControl& ButtonPeer() { return *Window().Control(1); }

  TTestForm* form = nullptr;  // outlives the application, which resets it
  FakePlatform platform;
  TApplication app{platform};
};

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
  EXPECT_TRUE(Window().has_icon);
  EXPECT_FALSE(Window().visible);
  EXPECT_EQ(Window().place, (Point{340, 375}));
  EXPECT_EQ(app.MainForm(), form);
  // The timer is armed by binding its handler, before anything is shown.
  EXPECT_TRUE(platform.Timer().armed);
  EXPECT_EQ(platform.Timer().interval, 1000u);
}

TEST_F(FormTest, ARefusedTimerFailsTheReadingWithTheTimersNameAndLeavesNothing) {
  platform.refuse_timers = true;
  try {
    Create();
    FAIL() << "no failure";
  } catch (const EReadError& failure) {
    EXPECT_EQ(failure.Message(), "Error reading Timer.OnTimer: Not enough timers available");
    EXPECT_STREQ(failure.ClassName(), "EReadError");
  }
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(app.MainForm(), nullptr);
  EXPECT_TRUE(platform.windows.empty());
  EXPECT_TRUE(platform.timers.empty());
}

TEST_F(FormTest, AFieldWithoutControlIsAnErrorNamingFormAndField) {
  next_description.controls.pop_back();  // no Timer
  try {
    Create();
    FAIL() << "no failure";
  } catch (const EReadError& failure) {
    EXPECT_EQ(failure.Message(), "Error reading TestForm.Timer: No control of that name");
  }
  EXPECT_TRUE(platform.windows.empty());
}

TEST_F(FormTest, AControlWithoutFieldOrBoundTwiceIsAnErrorNamingIt) {
  std::get<LabelDescription<TTestForm>>(next_description.controls[0]).field.member = nullptr;
  EXPECT_THROW(
      {
        try {
          Create();
        } catch (const EReadError& failure) {
          EXPECT_EQ(failure.Message(), "Error reading TopLabel.Name: Field TopLabel not found");
          throw;
        }
      },
      EReadError);

  next_description = TestDescription();
  next_description.controls.push_back(next_description.controls[0]);
  EXPECT_THROW(
      {
        try {
          Create();
        } catch (const EReadError& failure) {
          EXPECT_EQ(failure.Message(),
                    "Error reading TopLabel.Name: Field TopLabel is bound twice");
          throw;
        }
      },
      EReadError);
  EXPECT_TRUE(platform.windows.empty());
}

TEST_F(FormTest, ShowRunsTheShowHandlerBeforeTheWindowIsVisible) {
  Create();
  app.Run();
  EXPECT_TRUE(Window().visible);
  EXPECT_EQ(LabelPeer().texts_on_screen, std::vector<std::string>{"shown"});
  EXPECT_EQ(Window().focused, &ButtonPeer());
}

TEST_F(FormTest, CentresOnTheVirtualScreenAtFirstShowOnly) {
  platform.virtual_screen = {3840, 1200};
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
  Window().frame = {};
  app.Run();
  EXPECT_EQ(Window().place, (Point{(1920 - 377) / 2, (1080 - 91) / 2}));
  Window().Framed({1, 24, 1, 1});
  EXPECT_EQ(Window().place, (Point{(1920 - 379) / 2, (1080 - 116) / 2}));
  // Later changes of the frame (a theme, the user's moves) leave the window where it is.
  Window().Framed({4, 30, 4, 4});
  EXPECT_EQ(Window().place, (Point{(1920 - 379) / 2, (1080 - 116) / 2}));
}

TEST_F(FormTest, ShowCommandsMaximiseMinimiseOrShowNormally) {
  platform.launch_show = LaunchShow::Maximized;
  Create();
  app.Run();
  EXPECT_EQ(Window().state, WindowState::Maximized);
  EXPECT_TRUE(Window().visible);
}

TEST_F(FormTest, LaunchedMinimisedTheWindowWaitsForTheRestore) {
  platform.launch_show = LaunchShow::MinimizedApplication;
  Create();
  platform.Post([&] {
    EXPECT_TRUE(platform.application_minimized);
    EXPECT_FALSE(Window().visible);
    EXPECT_EQ(LabelPeer().text, "Label1");
    platform.application_events->Restored();
    EXPECT_TRUE(Window().visible);
    EXPECT_EQ(Window().state, WindowState::Normal);
  });
  app.Run();
  EXPECT_EQ(LabelPeer().texts_on_screen, std::vector<std::string>{"shown"});
}

TEST_F(FormTest, TicksRunTheHandlerWithTheTimerAsSender) {
  Create();
  platform.Post([&] { platform.Timer().Tick(); });
  platform.Post([&] { platform.Timer().Tick(); });
  app.Run();
  EXPECT_EQ(LabelPeer().text, "tick 2");
  EXPECT_EQ(form->senders, (std::vector<TObject*>{form->Timer.get(), form->Timer.get()}));
}

TEST_F(FormTest, AFailureInAnEventIsBoxedAndTheLoopGoesOn) {
  app.SetTitle("Velmorin");
  Create();
  form->tick_failure = "Disk full";
  platform.Post([&] { platform.Timer().Tick(); });
  platform.Post([&] {
    form->tick_failure.clear();
    form->abort_tick = true;
    platform.Timer().Tick();
  });
  platform.Post([&] {
    form->abort_tick = false;
    platform.Timer().Tick();
  });
  app.Run();
  EXPECT_EQ(platform.boxes, (std::vector<Box>{{"Velmorin", "Disk full."}}));
  EXPECT_EQ(LabelPeer().text, "tick 1");
  EXPECT_TRUE(platform.Timer().armed);
}

TEST_F(FormTest, AFailingShowHandlerIsBoxedAndTheWindowShownAllTheSame) {
  app.SetTitle("Velmorin");
  Create();
  form->show_failure = "Access violation!";
  app.Run();
  EXPECT_EQ(platform.boxes, (std::vector<Box>{{"Velmorin", "Access violation!"}}));
  EXPECT_TRUE(Window().visible);
  EXPECT_TRUE(platform.Timer().armed);
}

// The system's announcement of changed settings reaches the application's handler; a failing
// handler is boxed like any other event.
TEST_F(FormTest, AChangeOfSettingsRunsTheApplicationsHandler) {
  Create();
  std::vector<TObject*> senders;
  app.SetOnSettingChange([&](TObject* sender) {
    senders.push_back(sender);
    if (senders.size() == 2) throw Exception("Settings unreadable");
  });
  platform.Post([&] { platform.application_events->SettingsChanged(); });
  platform.Post([&] { platform.application_events->SettingsChanged(); });
  app.Run();
  EXPECT_EQ(senders, (std::vector<TObject*>{&app, &app}));
  EXPECT_EQ(platform.boxes, (std::vector<Box>{{"velmorin", "Settings unreadable."}}));
}

TEST(ClosingTest, ClosingTheMainFormEndsTheLoopByEveryWay) {
  struct Way {
    const char* what;
    std::function<void(fake::FakeWindow&)> close;
  };
  for (const Way& way : {
           Way{"click", [](fake::FakeWindow& w) { w.Control(1)->Click(); }},
           Way{"Enter", [](fake::FakeWindow& w) { EXPECT_TRUE(w.Control(1)->Key(Key::Enter)); }},
           Way{"Space", [](fake::FakeWindow& w) { EXPECT_TRUE(w.Control(1)->Key(Key::Space)); }},
           Way{"close box", [](fake::FakeWindow& w) { w.RequestClose(); }},
       }) {
    TTestForm* form = nullptr;
    FakePlatform platform;
    TApplication app{platform};
    next_description = TestDescription();
    app.CreateForm(form);
    platform.Post([&] { way.close(platform.Window()); });
    platform.Post([&] { ADD_FAILURE() << way.what << ": the loop went on"; });
    app.Run();
    EXPECT_TRUE(platform.quit) << way.what;
    EXPECT_TRUE(app.Terminated()) << way.what;
  }
}

TEST_F(FormTest, OnlyPlainEnterAndSpacePressTheButton) {
  Create();
  struct Case {
    Key key;
    Modifiers modifiers;
    bool presses;
  };
  for (const Case& c : {
           Case{Key::Escape, {}, false},
           Case{Key::Enter, {.shift = true}, false},
           Case{Key::Enter, {.control = true}, false},
           Case{Key::Enter, {.alt = true}, false},
           Case{Key::Space, {.alt = true}, false},
           Case{Key::Space, {.shift = true, .alt = true}, false},
           Case{Key::Other, {}, false},
       }) {
    EXPECT_EQ(ButtonPeer().Key(c.key, c.modifiers), c.presses);
  }
  EXPECT_FALSE(app.Terminated());
}

TEST_F(FormTest, ActivationGivesTheFocusToTheButton) {
  Create();
  app.Run();
  Window().focused = nullptr;
  Window().Activate();
  EXPECT_EQ(Window().focused, &ButtonPeer());
}

TEST_F(FormTest, TheInnerAreaIsTheClassicOneScaledLikeTheControls) {
  platform.pixels_per_inch = 144;
  platform.text_height = [](const TFont& font) { return font.height + 3; };  // 17 -> 20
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
  EXPECT_EQ(Window().inner, (Size{377, 91}));
  EXPECT_EQ(ButtonPeer().bounds, (Rect{264, 56, 75, 25}));
  EXPECT_EQ(ButtonPeer().font, (TFont{"MS Sans Serif", 11, FontStyle::Regular}));
  EXPECT_EQ(LabelPeer().font, (TFont{"Arial", 16, FontStyle::Bold}));
}

TEST_F(FormTest, LabelsSizeThemselvesToTheirTextAndTheWindowKeepsItsSize) {
  Create();
  const Size inner = Window().inner;
  EXPECT_EQ(LabelPeer().bounds, (Rect{16, 8, 6 * 8, 18}));  // "Label1", 8 px a character
  form->TopLabel->SetCaption(std::string(40, 'x'));
  EXPECT_EQ(LabelPeer().bounds, (Rect{16, 8, 320, 18}));
  EXPECT_FALSE(Window().horizontal.visible);
  form->TopLabel->SetCaption(std::string(46, 'x'));  // right edge 384, past 377
  EXPECT_EQ(LabelPeer().bounds.width, 368);
  EXPECT_TRUE(Window().horizontal.visible);
  EXPECT_EQ(Window().horizontal.range, 384);
  form->TopLabel->SetCaption("short");
  EXPECT_EQ(LabelPeer().bounds, (Rect{16, 8, 40, 18}));
  EXPECT_FALSE(Window().horizontal.visible);
  EXPECT_EQ(Window().inner, inner);
  EXPECT_EQ(ButtonPeer().bounds, (Rect{264, 56, 75, 25}));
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
  Window().Resize({377, 91});
  EXPECT_FALSE(Window().horizontal.visible);
  EXPECT_FALSE(Window().vertical.visible);
  EXPECT_EQ(ButtonPeer().bounds, (Rect{264, 56, 75, 25}));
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
                   {377, 91},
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
  EXPECT_TRUE(platform.boxes.empty());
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
  platform.window_pixels_per_inch = 144;  // the primary screen stays at 96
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

TEST(ApplicationTest, AFailedStartUpShowsTheApplicationErrorBoxAndExitsWithOne) {
  FakePlatform platform;
  platform.refuse_timers = true;
  const int exit_code = RunProgram(platform, [&] {
    TTestForm* form = nullptr;
    TApplication application(platform);
    application.SetTitle("Velmorin");
    next_description = TestDescription();
    application.CreateForm(form);
    application.Run();
  });
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(platform.loops, 0);
  EXPECT_EQ(platform.fatal_boxes,
            (std::vector<Box>{{"Application Error",
                               "Exception EReadError in module velmorin.\n"
                               "Error reading Timer.OnTimer: Not enough timers available."}}));
  EXPECT_TRUE(platform.boxes.empty());
}

TEST(ApplicationTest, TheFailureBoxGivesTheAddressWhereThePlatformHasOne) {
  FakePlatform platform;
  platform.gives_addresses = true;
  const EOutOfResources failure("No window.", reinterpret_cast<const void*>(0x401A2B));
  EXPECT_EQ(StartupFailureText(platform, failure),
            "Exception EOutOfResources in module velmorin at 00401A2B.\nNo window.");
  EXPECT_EQ(StartupFailureText(platform, std::runtime_error("odd")),
            "Exception Exception in module velmorin.\nodd.");
}

TEST(ApplicationTest, ANormalEndExitsWithZero) {
  FakePlatform platform;
  const int exit_code = RunProgram(platform, [&] {
    TTestForm* form = nullptr;
    TApplication application(platform);
    next_description = TestDescription();
    application.CreateForm(form);
    platform.Post([&] { platform.Window().RequestClose(); });
    application.Run();
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(platform.fatal_boxes.empty());
  EXPECT_TRUE(platform.windows.empty());
  EXPECT_TRUE(platform.timers.empty());
}

}  // namespace
}  // namespace velmorin::forms
