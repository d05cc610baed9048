#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/exceptions.h"
#include "forms/form_description.h"
#include "forms/layout.h"
#include "tests/forms/contract/probe.h"

// What every backend does for the layer, each seen in its system's own way through its probe:
// the same tests on the fake, on Qt offscreen, on X11 and on Wayland, and on Win32 under Wine. A
// test that a backend or its system cannot be put to says so, and is skipped.
namespace velmorin::forms::contract {
namespace {

using namespace std::chrono_literals;

class TContractForm : public TForm {
 public:
  // The controls are built inside the constructor, so Line, OkButton and Timer can be used as soon
  // as CreateForm has returned.
  explicit TContractForm(TApplication& owner) : TForm(owner) { ReadForm(*this, Description()); }

  VELMORIN_FIELD(TLabel, Line);
  VELMORIN_FIELD(TButton, OkButton);
  VELMORIN_FIELD(TTimer, Timer);

  void OkButtonClick(TObject* /*sender*/) {
    ++clicks;
    if (on_click) on_click();
  }
  void TimerTimer(TObject* /*sender*/) {
    ++ticks;
    if (on_tick) on_tick();
  }

  int clicks = 0;
  int ticks = 0;
  std::function<void()> on_click;
  std::function<void()> on_tick;

 private:
  static FormDescription<TContractForm> Description() {
    using Form = TContractForm;
    // The order of the controls matters: the tests take the label as native control 0 and the
    // button as 1. The timer is given no interval, so the default applies, and the test of whole
    // seconds relies on that being one second.
    return {
        .name = "ContractForm",
        .bounds = {0, 0, 385, 118},
        .caption = "Contract form",
        .font = {"MS Sans Serif", 11, FontStyle::Regular},
        .position = TPosition::poDesktopCenter,
        .on_show = {},
        .controls =
            {
                LabelDescription<Form>{.field = VELMORIN_MEMBER(Form, Line),
                                       .bounds = {16, 8, 51, 19},
                                       .caption = "Label1",
                                       .font = {"Arial", 16, FontStyle::Bold}},
                ButtonDescription<Form>{.field = VELMORIN_MEMBER(Form, OkButton),
                                        .bounds = {264, 56, 75, 25},
                                        .caption = "OK",
                                        .on_click = VELMORIN_MEMBER(Form, OkButtonClick)},
                TimerDescription<Form>{.field = VELMORIN_MEMBER(Form, Timer),
                                       .on_timer = VELMORIN_MEMBER(Form, TimerTimer)},
            },
    };
  }
};

constexpr std::size_t kLine = 0;
constexpr std::size_t kButton = 1;

// Ends a loop that a failed test would leave running.
class Watchdog final : private TimerEvents {
 public:
  explicit Watchdog(Backend& backend) : backend_(backend), timer_(backend.CreateTimer(*this)) {
    timer_->Start(60000);
  }
  ~Watchdog() override { timer_->Stop(); }

 private:
  void Tick() override {
    ADD_FAILURE() << "the loop did not end";
    backend_.Quit();
  }
  Backend& backend_;
  std::unique_ptr<TimerPeer> timer_;
};

Size SizeOf(const Rect& r) { return {r.width, r.height}; }
Point CornerOf(const Rect& r) { return {r.left, r.top}; }

// What a window tells the layer, for the tests that drive a backend's window by themselves.
struct RecordedWindow final : WindowEvents {
  void CloseRequested() override {}
  void Resized(Size inner) override { sizes.push_back(inner); }
  void Scrolled(Orientation orientation, int position) override {
    scrolls.push_back({orientation, position});
  }
  void Destroyed() override {}
  void Activated() override {}
  void FrameChanged(Margins frame) override {
    frames.push_back(frame);
    if (on_frame) on_frame();
  }
  void ShownAt(Point outer) override { shown_at.push_back(outer); }
  Size InnerSizeFor(int /*pixels_per_inch*/) override { return {}; }
  void DensityChanged(int /*pixels_per_inch*/, Size /*inner*/) override {}

  struct Scroll {
    Orientation orientation;
    int position;
  };
  std::vector<Scroll> scrolls;
  std::vector<Size> sizes;
  std::vector<Margins> frames;
  std::vector<Point> shown_at;
  std::function<void()> on_frame;
};

class Contract : public ::testing::Test {
 protected:
  // backend_ refers to the backend the probe hands out, so probe_ must be declared first and
  // outlive every use of backend_.
  Contract() : probe_(MakeProbe()), backend_(probe_->TheBackend()) {}

  // Runs the application's loop, which first shows the form, with body inside it; the loop ends
  // afterwards unless body ended it. A body that never ran fails the test.
  void RunWith(TApplication& app, const std::function<void()>& body) {
    bool ran = false;
    probe_->Post([&] {
      ran = true;
      body();
      if (!app.Terminated()) app.Terminate();
    });
    const Watchdog watchdog(backend_);
    app.Run();
    EXPECT_TRUE(ran) << "the loop never ran the test's body";
  }

  // The same for a loop of the backend's own, without the layer's application.
  void RunLoopWith(ApplicationEvents& events, const std::function<void()>& body) {
    bool ran = false;
    probe_->Post([&] {
      ran = true;
      body();
      backend_.Quit();
    });
    const Watchdog watchdog(backend_);
    backend_.RunLoop(events);
    EXPECT_TRUE(ran) << "the loop never ran the test's body";
  }

  bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return probe_->Wait(condition, timeout);
  }

  // Where the layer centres a window of that outer size on the screen the system describes.
  Point Centred(Size outer) { return DesktopCenter(probe_->VirtualScreen(), outer); }

  std::unique_ptr<Probe> probe_;
  Backend& backend_;
};

struct NoApplicationEvents final : ApplicationEvents {
  void SettingsChanged() override {}
  void Restored() override {}
};

// ---- The screen and the system ----

TEST_F(Contract, TheScreenTheClockAndTheModuleAreTheSystems) {
  EXPECT_EQ(backend_.VirtualScreenSize(), probe_->VirtualScreen());
  EXPECT_EQ(backend_.PixelsPerInch(), probe_->PixelsPerInch());
  EXPECT_EQ(backend_.PlacesWindows(), probe_->ProgramsPlaceWindows());
  EXPECT_EQ(backend_.ModuleName(), probe_->ModuleName());
  // Read in between two readings of the system's own clock, which moves in steps of up to 16 ms.
  const std::uint64_t before = probe_->UptimeMs();
  const std::uint64_t uptime = backend_.UptimeMs();
  const std::uint64_t after = probe_->UptimeMs();
  EXPECT_GE(uptime + 20, before);
  EXPECT_LE(uptime, after + 20);
}

TEST_F(Contract, EachWindowsDensityIsTheSystems) {
  if (const auto why = probe_->Lacks(Ability::WindowDensity)) {
    GTEST_SKIP() << *why;
  }
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    EXPECT_EQ(form->PixelsPerInch(), probe_->WindowPixelsPerInch(*form));
  });
}

// ---- Placing ----

TEST_F(Contract, AFormIsShownWithItsOuterFrameCentredOnTheVirtualScreen) {
  if (const auto why = probe_->Lacks(Ability::SeePlaces)) {
    GTEST_SKIP() << *why;
  }
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  EXPECT_FALSE(probe_->Shown(*form)) << "made hidden";
  RunWith(app, [&] {
    const auto centred = [&] {
      const Rect outer = probe_->OuterBounds(*form);
      return probe_->Shown(*form) && CornerOf(outer) == Centred(SizeOf(outer));
    };
    EXPECT_TRUE(Wait(centred, 10s))
        << "at " << probe_->OuterBounds(*form).left << "," << probe_->OuterBounds(*form).top;
    EXPECT_EQ(probe_->Caption(*form), "Contract form");
    // The frame the layer centred with is the one the system drew, around the inner area the
    // layer gave.
    const Rect outer = probe_->OuterBounds(*form);
    EXPECT_EQ(outer, form->BoundsRect());
    EXPECT_EQ(SizeOf(probe_->InnerBounds(*form)), form->ClientSize());
    EXPECT_TRUE(Wait([&] { return probe_->ButtonFocused(*form); }, 5s));
  });
}

// Told within the layer's wait, the frame places the window before it is first on screen, where
// it stays; told after it, the window is centred again once it is.
TEST_F(Contract, AFrameToldLateStillCentresTheFormWithIt) {
  if (const auto why = probe_->Lacks(Ability::SeePlaces)) {
    GTEST_SKIP() << *why;
  }
  if (const auto why = probe_->Lacks(Ability::HoldFrames)) {
    GTEST_SKIP() << *why;
  }
  for (const auto hold : {100ms, 700ms}) {
    SCOPED_TRACE(hold.count());
    probe_->HoldFrames(hold);
    TContractForm* form = nullptr;
    TApplication app(backend_);
    app.CreateForm(form);
    const Size given = form->ClientSize();
    RunWith(app, [&] {
      ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
      const Point first = CornerOf(probe_->OuterBounds(*form));
      const auto centred = [&] {
        const Rect outer = probe_->OuterBounds(*form);
        return CornerOf(outer) == Centred(SizeOf(outer)) && outer == form->BoundsRect();
      };
      EXPECT_TRUE(Wait(centred, 10s));
      // The size the layer gave, whatever size the system had for the window before it framed it.
      EXPECT_EQ(SizeOf(probe_->InnerBounds(*form)), given);
      if (hold == 100ms) {
        EXPECT_EQ(first, CornerOf(probe_->OuterBounds(*form))) << "moved once on screen";
      }
    });
    probe_->HoldFrames(0ms);
  }
}

// The frame is told as the system draws it, late where the system is slow to tell it; where the
// system may show a window elsewhere than it was put, the backend says where it appeared.
TEST_F(Contract, AWindowsFrameAndWhereItAppearsAreToldAsTheSystemHasThem) {
  if (const auto why = probe_->Lacks(Ability::SeePlaces)) {
    GTEST_SKIP() << *why;
  }
  struct Case {
    std::chrono::milliseconds hold;
    // Shown before the frame is told, and put again as it is told, as the layer does when its
    // hold ends first.
    bool shown_before_told;
  };
  std::vector<Case> cases = {{0ms, false}};
  if (!probe_->Lacks(Ability::HoldFrames)) {
    cases.push_back({300ms, false});
    cases.push_back({300ms, true});
  }
  for (const Case c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.hold.count() << " ms" << (c.shown_before_told ? ", shown before told" : ""));
    probe_->HoldFrames(c.hold);
    const Named bare("Bare window");
    RecordedWindow events;
    const std::unique_ptr<WindowPeer> window = backend_.CreateWindow(events);
    window->SetCaption(bare.caption);
    NoApplicationEvents application;
    RunLoopWith(application, [&] {
      // In the layer's order: placed, then sized.
      window->MoveTo({40, 30});
      window->SetInnerSize({300, 80});
      const WindowFrame before = window->Frame();
      if (c.hold > 0ms) {
        EXPECT_EQ(before.state, FrameState::Pending);
      }
      // Pending, it is told before the window is shown, while the layer holds the showing back.
      const auto told = [&] { return !events.frames.empty(); };
      if (before.state == FrameState::Pending && !c.shown_before_told) {
        EXPECT_TRUE(Wait(told, c.hold + 5s));
      }
      if (c.shown_before_told) {
        events.on_frame = [&] {
          events.on_frame = nullptr;
          window->MoveTo({40, 30});
        };
      }
      window->Show(WindowState::Normal);
      if (c.shown_before_told) {
        EXPECT_TRUE(Wait(told, c.hold + 5s));
      }
      ASSERT_TRUE(Wait([&] { return probe_->Shown(bare); }, 10s));
      ASSERT_TRUE(Wait([&] { return window->Frame().state == FrameState::Known; }, 10s));
      const auto framed = [&] {
        const Rect outer = probe_->OuterBounds(bare);
        const Rect inner = probe_->InnerBounds(bare);
        return window->Frame().margins == Margins{inner.left - outer.left, inner.top - outer.top,
                                                  outer.Right() - inner.Right(),
                                                  outer.Bottom() - inner.Bottom()};
      };
      EXPECT_TRUE(Wait(framed, 5s));
      // Put again while the system was yet to show it, it may first show where it was put first.
      Wait([&] { return CornerOf(probe_->OuterBounds(bare)) == Point{40, 30}; }, 5s);
      EXPECT_EQ(CornerOf(probe_->OuterBounds(bare)), (Point{40, 30}));
      EXPECT_EQ(SizeOf(probe_->InnerBounds(bare)), (Size{300, 80}));
      // Told, too, if it was not known at first: the backend may know it before it tells it.
      if (before.state != FrameState::Known) {
        EXPECT_TRUE(Wait([&] { return !events.frames.empty(); }, 5s));
      }
      if (!events.frames.empty()) {
        EXPECT_EQ(events.frames.back(), window->Frame().margins);
      }
      if (probe_->MayShowWindowsElsewhere()) {
        EXPECT_TRUE(Wait([&] { return !events.shown_at.empty(); }, 5s));
      }
      if (!c.shown_before_told) {
        for (const Point at : events.shown_at) EXPECT_EQ(at, (Point{40, 30}));
      }
      window->Hide();
    });
    probe_->HoldFrames(0ms);
  }
}

TEST_F(Contract, AFormShownAgainAfterHidingIsShownWhereItWas) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form) && probe_->ButtonFocused(*form); }, 10s));
    // The inner area the layout gives the design's window.
    EXPECT_EQ(SizeOf(probe_->InnerBounds(*form)),
              form->ControlScale().Apply(ClassicInnerSize({385, 118})));
    const Rect outer = probe_->OuterBounds(*form);
    form->Hide();
    EXPECT_TRUE(Wait([&] { return !probe_->Shown(*form); }, 5s));
    form->Show();
    EXPECT_TRUE(Wait([&] { return probe_->Shown(*form) && probe_->ButtonFocused(*form); }, 5s));
    if (!probe_->Lacks(Ability::SeePlaces)) {
      EXPECT_TRUE(Wait([&] { return probe_->OuterBounds(*form) == outer; }, 5s))
          << probe_->OuterBounds(*form).left << "," << probe_->OuterBounds(*form).top;
    }
  });
}

// Maximised, the window fills the screen's work area; the controls keep their places at its top
// left, without scroll bars.
TEST_F(Contract, AFormShownMaximisedKeepsItsControlsAtTheTopLeft) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    form->ShowState(WindowState::Maximized);
    EXPECT_TRUE(Wait([&] { return probe_->Maximized(*form); }, 5s));
    const Rect designed = form->OkButton->BoundsRect();
    EXPECT_TRUE(Wait(
        [&] {
          return SizeOf(probe_->InnerBounds(*form)) == form->ClientSize() &&
                 form->ClientSize().width > 377;
        },
        5s))
        << form->ClientSize().width << " " << probe_->InnerBounds(*form).width << "x"
        << probe_->InnerBounds(*form).height << " maximised " << probe_->Maximized(*form);
    EXPECT_EQ(probe_->Controls(*form).at(kButton).bounds, designed);
    EXPECT_FALSE(probe_->ScrollBarOf(*form, Orientation::Horizontal).shown);
    EXPECT_FALSE(probe_->ScrollBarOf(*form, Orientation::Vertical).shown);
  });
}

// ---- Text ----

// The label's box is its text's extent as the system draws it, whatever the text; where it
// reaches past the window's edge, the window scrolls, and the window keeps its size. A glyph's
// ink may stop short of its advance by a few pixels, never more.
TEST_F(Contract, ALabelTakesTheSizeOfItsTextAsItGrowsAndShrinks) {
  constexpr int kSideBearing = 3;
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    const Size inner = form->ClientSize();
    for (const std::string& text : {std::string("A longer line of text, jumping"),
                                    std::string(120, 'M'), std::string("yx")}) {
      SCOPED_TRACE(text);
      form->Line->SetCaption(text);
      const NativeControl line = probe_->Controls(*form).at(kLine);
      EXPECT_EQ(line.text, text);
      const Size ink = probe_->Ink(*form, kLine);
      EXPECT_GE(line.bounds.width, ink.width);
      EXPECT_LE(line.bounds.width, ink.width + kSideBearing);
      EXPECT_GE(line.bounds.height, ink.height);
      const bool past_edge = line.bounds.Right() > inner.width;
      EXPECT_TRUE(Wait(
          [&] { return probe_->ScrollBarOf(*form, Orientation::Horizontal).shown == past_edge; },
          2s));
      EXPECT_EQ(SizeOf(probe_->InnerBounds(*form)), inner);
    }
    // A line's height holds the tallest and deepest glyphs, with no more than half again above
    // and below them.
    const int line_height = backend_.LineHeight(form->Line->Font());
    form->Line->SetCaption("\xc3\x89gjy|");  // Égjy|
    const Size deep = probe_->Ink(*form, kLine);
    EXPECT_GE(line_height, deep.height);
    EXPECT_LE(line_height * 2, deep.height * 3);
  });
}

// A family the system lacks is drawn, and measured, in the substitute the layer names: a
// monospaced one, unlike the stand-in a system picks by itself.
TEST_F(Contract, AFamilyTheSystemLacksIsDrawnInItsSubstitute) {
  if (const auto why = probe_->Lacks(Ability::SubstituteFonts)) {
    GTEST_SKIP() << *why;
  }
  const TFont missing{"Velmorin Contract Missing", 16, FontStyle::Bold};
  const TFont substitute{"DejaVu Sans Mono", 16, FontStyle::Bold};
  backend_.SubstituteFont(missing.name, substitute.name);
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  form->Line->SetFont(missing);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    form->Line->SetCaption("Substituted");
    EXPECT_EQ(probe_->DrawnFamily(*form, kLine), substitute.name);
    EXPECT_EQ(backend_.TextExtent(missing, "Substituted"),
              backend_.TextExtent(substitute, "Substituted"));
  });
}

// ---- Keys, clicks and the focus ----

// The button holds the focus: plain Enter, and Space without Alt, press it once; no other key
// does. Alt+Space is the system's key for the window's menu.
TEST_F(Contract, EnterAndSpacePressTheButtonOnceAndNoOtherKeyDoes) {
  struct Case {
    const char* what;
    Typed key;
    Modifiers modifiers;
    bool presses;
  };
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->ButtonFocused(*form); }, 10s));
    for (const Case& c : {
             Case{"Enter", Typed::Enter, {}, true},
             Case{"Space", Typed::Space, {}, true},
             Case{"Shift+Space", Typed::Space, {.shift = true}, true},
             Case{"Ctrl+Space", Typed::Space, {.control = true}, true},
             Case{"Escape", Typed::Escape, {}, false},
             Case{"Shift+Enter", Typed::Enter, {.shift = true}, false},
             Case{"Ctrl+Enter", Typed::Enter, {.control = true}, false},
             Case{"Alt+Enter", Typed::Enter, {.alt = true}, false},
             Case{"Alt+Space", Typed::Space, {.alt = true}, false},
         }) {
      // Clicks add up over the cases, so each is judged against its own starting count.
      const int before = form->clicks;
      probe_->Type(*form, c.key, c.modifiers);
      if (c.presses) {
        EXPECT_TRUE(Wait([&] { return form->clicks > before; }, 3s)) << c.what;
      }
      // Waits out the full 300 ms for a click too many. The first four cases press once each, so
      // Escape starts from 4 and fails at a fifth click, while Enter starts from 0 and fails only
      // at a second one.
      EXPECT_FALSE(Wait([&] { return form->clicks > before + (c.presses ? 1 : 0); }, 300ms))
          << c.what;
      // The next case types into the button, so the focus has to be back first; Alt+Space may have
      // opened the window's menu in between.
      EXPECT_TRUE(Wait([&] { return probe_->ButtonFocused(*form); }, 3s)) << c.what;
    }
    const int before = form->clicks;
    probe_->ClickButton(*form);
    EXPECT_TRUE(Wait([&] { return form->clicks == before + 1; }, 3s)) << "a click";
  });
}

TEST_F(Contract, TheButtonHasTheFocusWheneverTheWindowIsActivatedAgain) {
  if (const auto why = probe_->Lacks(Ability::SwitchActivation)) {
    GTEST_SKIP() << *why;
  }
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->ButtonFocused(*form); }, 10s));
    probe_->ActivateAgain(*form);
    EXPECT_TRUE(Wait([&] { return probe_->ButtonFocused(*form); }, 5s));
  });
}

// ---- Timers ----

// A timer of whole seconds shows each second once: each tick comes in the next second of the
// system's uptime clock.
TEST_F(Contract, ATimerOfWholeSecondsTicksOnceEachSecond) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  std::vector<std::uint64_t> seconds;
  form->on_tick = [&] { seconds.push_back(probe_->UptimeMs() / 1000); };
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return seconds.size() >= 4; }, 6s));
    for (std::size_t i = 1; i < seconds.size(); ++i) {
      EXPECT_EQ(seconds[i], seconds[i - 1] + 1) << "tick " << i;
    }
  });
}

struct CountedTicks final : TimerEvents {
  void Tick() override { ticks.push_back(probe->UptimeMs()); }
  Probe* probe = nullptr;
  std::vector<std::uint64_t> ticks;
};

// A clock that moves in steps (Wine's tick count: 16 ms) may show a tick that little early. Once
// stopped, a timer never ticks, not even when it was due already.
TEST_F(Contract, AOneShotTimerTicksOnceWhenDueAndNeverOnceStopped) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  CountedTicks events;
  events.probe = probe_.get();
  const std::unique_ptr<TimerPeer> timer = backend_.CreateTimer(events);
  RunWith(app, [&] {
    const std::uint64_t armed = probe_->UptimeMs();
    ASSERT_TRUE(timer->Start(150));
    ASSERT_TRUE(Wait([&] { return !events.ticks.empty(); }, 3s));
    EXPECT_GE(events.ticks[0] + 20, armed + 150);
    EXPECT_FALSE(Wait([&] { return events.ticks.size() > 1; }, 400ms));

    ASSERT_TRUE(timer->Start(100));
    timer->Stop();
    EXPECT_FALSE(Wait([&] { return events.ticks.size() > 1; }, 400ms));

    ASSERT_TRUE(timer->Start(1));
    probe_->Busy(50ms);
    timer->Stop();
    EXPECT_FALSE(Wait([&] { return events.ticks.size() > 1; }, 400ms)) << "due already";
  });
}

// ---- The loop, closing, and boxes ----

// Closing the main form ends the loop; each way here in a loop of its own.
TEST_F(Contract, EveryWayOfClosingTheWindowEndsTheLoop) {
  struct Way {
    const char* what;
    std::function<void(Probe&, TContractForm&)> close;
  };
  const std::vector<Way> ways = {
      {"close box", [](Probe& probe, TContractForm& form) { probe.RequestClose(form); }},
      {"a button that closes the form",
       [](Probe& probe, TContractForm& form) {
         form.on_click = [&form] { form.Close(); };
         probe.ClickButton(form);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    TContractForm* form = nullptr;
    TApplication app(backend_);
    app.CreateForm(form);
    RunWith(app, [&] {
      ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
      way.close(*probe_, *form);
      EXPECT_TRUE(Wait([&] { return app.Terminated(); }, 5s));
    });
  }
}

TEST_F(Contract, AWindowDestroyedByAnotherProgramEndsTheLoop) {
  if (const auto why = probe_->Lacks(Ability::DestroyFromOutside)) {
    GTEST_SKIP() << *why;
  }
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    probe_->DestroyFromOutside(*form);
    EXPECT_TRUE(Wait([&] { return app.Terminated(); }, 5s));
  });
}

// A loop may run again once it has ended; a Quit told while no loop runs ends the next one at
// once.
TEST_F(Contract, AfterALoopHasEndedTheNextOneRuns) {
  {
    TContractForm* form = nullptr;
    TApplication first(backend_);
    first.CreateForm(form);
    RunWith(first, [] {});
  }
  TContractForm* form = nullptr;
  TApplication second(backend_);
  second.CreateForm(form);
  bool shown = false;
  RunWith(second, [&] { shown = Wait([&] { return probe_->Shown(*form); }, 10s); });
  EXPECT_TRUE(shown);

  backend_.Quit();
  NoApplicationEvents events;
  const Watchdog watchdog(backend_);
  bool ran = false;
  probe_->Post([&] { ran = true; });
  backend_.RunLoop(events);
  EXPECT_FALSE(ran);
  Wait([&] { return ran; }, 1s);  // what was left for the loop, while it can still run
}

struct SettingsEvents final : ApplicationEvents {
  void SettingsChanged() override { ++changes; }
  void Restored() override { ++restores; }
  int changes = 0;
  int restores = 0;
};

TEST_F(Contract, ASettingsChangeTheSystemAnnouncesIsTold) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  int changes = 0;
  app.SetOnSettingChange([&](TObject* sender) {
    EXPECT_EQ(sender, &app);
    ++changes;
  });
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    EXPECT_EQ(changes, 0);
    probe_->ChangeSettings();
    EXPECT_TRUE(Wait([&] { return changes > 0; }, 5s));
  });
}

// Started minimised, only the application's entry is on screen, with its title, until the user
// restores it. A system without such entries says so.
TEST_F(Contract, AnApplicationStartedMinimisedIsToldWhenItIsRestored) {
  const std::optional<std::string> lacks = probe_->Lacks(Ability::ApplicationEntry);
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.SetTitle("Contract application");
  app.CreateForm(form);
  ASSERT_EQ(backend_.StartMinimized(), !lacks);
  if (lacks) {
    GTEST_SKIP() << *lacks;
  }
  EXPECT_EQ(probe_->ApplicationTitle(), "Contract application");
  SettingsEvents events;
  RunLoopWith(events, [&] {
    EXPECT_FALSE(Wait([&] { return events.restores > 0; }, 300ms));
    probe_->RestoreApplication();
    EXPECT_TRUE(Wait([&] { return events.restores == 1; }, 5s));
  });
}

TEST_F(Contract, AFailureInAHandlerIsShownInAnErrorBoxAndTheLoopGoesOn) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.SetTitle("Contract");
  app.CreateForm(form);
  form->on_click = [] { throw Exception("Disk full"); };
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    probe_->ClickButton(*form);
    ASSERT_TRUE(Wait([&] { return !probe_->Boxes().empty(); }, 5s));
    EXPECT_EQ(probe_->Boxes(), (std::vector<SeenBox>{{"Contract", "Disk full."}}));
    const int ticks = form->ticks;
    EXPECT_TRUE(Wait([&] { return form->ticks > ticks; }, 3s)) << "the loop went on";
  });
}

// While an error box is open, timers go on ticking; a Quit then closes the box, and the loop ends
// once the handler that opened it returns.
TEST_F(Contract, WhileAnErrorBoxIsOpenTimersTickAndAQuitClosesIt) {
  if (const auto why = probe_->Lacks(Ability::KeepBoxesOpen)) {
    GTEST_SKIP() << *why;
  }
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  bool box_returned = false;
  int ticks_before = 0;
  form->on_click = [&] {
    ticks_before = form->ticks;
    form->on_tick = [&] {
      if (form->ticks >= ticks_before + 2) backend_.Quit();
    };
    backend_.ErrorBox("Contract", "Open");
    box_returned = true;
  };
  probe_->KeepBoxesOpen(true);
  bool ran = false;
  probe_->Post([&] {
    ran = true;
    EXPECT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    probe_->ClickButton(*form);
  });
  const Watchdog watchdog(backend_);
  app.Run();
  probe_->KeepBoxesOpen(false);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(box_returned);
  EXPECT_GE(form->ticks, ticks_before + 2) << "ticks while the box was open";
  EXPECT_EQ(probe_->Boxes(), (std::vector<SeenBox>{{"Contract", "Open"}}));
  EXPECT_FALSE(probe_->BoxOpen());
}

TEST_F(Contract, AFailureThatEndsTheProgramIsShownInTheFailureBox) {
  int exit_code = 0;
  const std::string standard_error = probe_->StandardErrorOf([&] {
    exit_code = RunProgram(backend_, [&] {
      TContractForm* form = nullptr;
      TApplication app(backend_);
      app.CreateForm(form);
      throw Exception("Start failed");
    });
  });
  EXPECT_EQ(exit_code, 1);
  const std::vector<SeenBox> boxes = probe_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Application Error");
  const std::string opening = "Exception Exception in module " + probe_->ModuleName();
  EXPECT_TRUE(boxes[0].text.starts_with(opening)) << boxes[0].text;
  EXPECT_TRUE(boxes[0].text.ends_with(".\nStart failed.")) << boxes[0].text;
  // Where addresses mean something, the box names one in the executable's image.
  const std::string rest = boxes[0].text.substr(std::min(opening.size(), boxes[0].text.size()));
  if (probe_->Lacks(Ability::CodeAddresses)) {
    EXPECT_TRUE(rest.starts_with(".\n")) << boxes[0].text;
  } else {
    ASSERT_TRUE(rest.starts_with(" at ")) << boxes[0].text;
    EXPECT_TRUE(probe_->InImage(std::strtoull(rest.c_str() + 4, nullptr, 16))) << rest;
  }
  if (!probe_->Lacks(Ability::StandardError)) {
    EXPECT_NE(standard_error.find(boxes[0].text), std::string::npos) << standard_error;
  }
}

// ---- Scroll bars ----

TEST_F(Contract, AWindowMadeSmallerThanItsControlsShowsScrollBarsUntilItIsLargeAgain) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    const Size inner = form->ClientSize();
    const auto bars = [&](bool shown) {
      return [this, form, shown] {
        return probe_->ScrollBarOf(*form, Orientation::Horizontal).shown == shown &&
               probe_->ScrollBarOf(*form, Orientation::Vertical).shown == shown;
      };
    };
    probe_->Resize(*form, {inner.width / 2, inner.height / 2});
    ASSERT_TRUE(Wait(bars(true), 5s));
    EXPECT_EQ(form->ClientSize(), SizeOf(probe_->InnerBounds(*form)));
    // The layer's scroll bars are as thick as the system draws them.
    const Size thickness =
        form->Peer().ScrollBarThickness().value_or(backend_.ScrollBarThickness());
    EXPECT_EQ(probe_->ScrollBarOf(*form, Orientation::Vertical).thickness, thickness.width);
    EXPECT_EQ(probe_->ScrollBarOf(*form, Orientation::Horizontal).thickness, thickness.height);
    probe_->Resize(*form, inner);
    EXPECT_TRUE(Wait(bars(false), 5s));
    EXPECT_EQ(probe_->Controls(*form).at(kButton).bounds, form->OkButton->BoundsRect());
  });
}

// The user scrolls on with each bar: the controls move by as much as the system's bar moved.
TEST_F(Contract, TheUserScrollsTheControlsWithTheBars) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    const Rect button = form->OkButton->BoundsRect();
    probe_->Resize(*form, {250, 70});
    ASSERT_TRUE(Wait([&] { return probe_->ScrollBarOf(*form, Orientation::Vertical).shown; }, 5s));
    for (const Orientation orientation : {Orientation::Horizontal, Orientation::Vertical}) {
      SCOPED_TRACE(orientation == Orientation::Horizontal ? "horizontal" : "vertical");
      probe_->ScrollOn(*form, orientation);
      ASSERT_TRUE(Wait([&] { return probe_->ScrollBarOf(*form, orientation).position > 0; }, 5s));
    }
    const auto moved = [&] {
      const Rect seen = probe_->Controls(*form).at(kButton).bounds;
      return seen.left ==
                 button.left - probe_->ScrollBarOf(*form, Orientation::Horizontal).position &&
             seen.top == button.top - probe_->ScrollBarOf(*form, Orientation::Vertical).position;
    };
    EXPECT_TRUE(Wait(moved, 5s));
    EXPECT_EQ(form->ScrollOffset(),
              (Point{probe_->ScrollBarOf(*form, Orientation::Horizontal).position,
                     probe_->ScrollBarOf(*form, Orientation::Vertical).position}));
  });
}

// Setting the bars is the layer's doing, not the user's scrolling: nothing is told back, even
// where the system moves a bar itself because its range shrank under it.
TEST_F(Contract, SettingTheScrollBarsReportsNoScrolled) {
  const Named bare("Bare window");
  RecordedWindow events;
  const std::unique_ptr<WindowPeer> window = backend_.CreateWindow(events);
  window->SetCaption(bare.caption);
  NoApplicationEvents application;
  RunLoopWith(application, [&] {
    window->SetInnerSize({200, 100});
    if (backend_.PlacesWindows()) window->MoveTo({40, 30});
    window->Show(WindowState::Normal);
    ASSERT_TRUE(Wait([&] { return probe_->Shown(bare); }, 10s));
    Wait([] { return false; }, 200ms);
    events.sizes.clear();
    for (const ScrollBar& bar : {ScrollBar{true, 600, 180, 300}, ScrollBar{true, 600, 180, 420},
                                 ScrollBar{true, 300, 180, 120}, ScrollBar{false, 0, 0, 0}}) {
      window->SetScrollBars(bar, bar);
      EXPECT_EQ(probe_->ScrollBarOf(bare, Orientation::Horizontal).shown, bar.visible);
      if (bar.visible) {
        EXPECT_EQ(probe_->ScrollBarOf(bare, Orientation::Horizontal).position, bar.position);
      }
    }
    Wait([] { return false; }, 200ms);
    EXPECT_TRUE(events.scrolls.empty());
    EXPECT_TRUE(events.sizes.empty()) << "the bars are inside the inner area";

    // The user's scrolling is told, where the system moves the bar itself or leaves that to the
    // program.
    window->SetScrollBars({true, 600, 180, 0}, {false, 0, 0, 0});
    probe_->ScrollOn(bare, Orientation::Horizontal);
    ASSERT_TRUE(Wait([&] { return !events.scrolls.empty(); }, 5s));
    EXPECT_EQ(events.scrolls.back().orientation, Orientation::Horizontal);
    EXPECT_GT(events.scrolls.back().position, 0);
    EXPECT_LE(events.scrolls.back().position, 420);
    window->Hide();
  });
}

// ---- Density and the icon ----

// The system moves the window to a screen of 144 dots per inch, asking its size there first: the
// window takes the layer's answer, and the layer lays it out for that density.
TEST_F(Contract, AWindowMovedToAScreenOfAnotherDensityIsLaidOutForIt) {
  if (const auto why = probe_->Lacks(Ability::ChangeDensity)) {
    GTEST_SKIP() << *why;
  }
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    const Size inner = form->ClientSize();
    const Rect button = form->OkButton->BoundsRect();
    probe_->ChangeDensity(*form, 144);
    ASSERT_TRUE(Wait([&] { return form->PixelsPerInch() == 144; }, 5s));
    EXPECT_EQ(probe_->WindowPixelsPerInch(*form), 144);
    // The size the layer answered, which the layer's own rules make larger at 144.
    EXPECT_EQ(SizeOf(probe_->InnerBounds(*form)), form->ClientSize());
    EXPECT_GT(form->ClientSize().width, inner.width);
    EXPECT_GT(form->ClientSize().height, inner.height);
    EXPECT_EQ(probe_->Controls(*form).at(kButton).bounds, form->OkButton->BoundsRect());
    EXPECT_GT(form->OkButton->BoundsRect().width, button.width);
    EXPECT_FALSE(probe_->ScrollBarOf(*form, Orientation::Vertical).shown);
  });
}

// Every size of the application's icon, as given, on each window made after it was given.
TEST_F(Contract, WindowsCarryTheApplicationsIcon) {
  if (const auto why = probe_->Lacks(Ability::ApplicationIcon)) {
    GTEST_SKIP() << *why;
  }
  const std::vector<std::uint32_t> red(16 * 16, 0xFFFF0000u);
  std::vector<std::uint32_t> half(32 * 32, 0x800000FFu);
  const Picture pictures[] = {{16, 16, red.data()}, {32, 32, half.data()}};
  backend_.SetApplicationIcon(pictures);
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form) && !probe_->Icons(*form).empty(); }, 10s));
    std::vector<NativeIcon> icons = probe_->Icons(*form);
    std::sort(icons.begin(), icons.end(),
              [](const NativeIcon& a, const NativeIcon& b) { return a.width < b.width; });
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].width, 16);
    EXPECT_EQ(icons[0].pixels, red);
    EXPECT_EQ(icons[1].width, 32);
    // Straight alpha, as given, whatever the system keeps inside: within one step of rounding.
    const auto off = [](std::uint32_t pixel) {
      return pixel != 0x800000FFu && pixel != 0x800000FEu;
    };
    EXPECT_EQ(std::count_if(icons[1].pixels.begin(), icons[1].pixels.end(), off), 0);
  });
  backend_.SetApplicationIcon({});
}

}  // namespace
}  // namespace velmorin::forms::contract
