/*
 * Runs one small form through the layer on whichever backend MakeProbe supplies, and compares what
 * the layer believes with what the probe sees on the system's side. A test creates an application
 * and a form, then hands RunWith a body that is posted into the loop; there it acts through the
 * probe and polls with Wait until the effect arrives. The form's handlers only record clicks and
 * tick times, which the bodies read back. CreateForm has to come before RunWith, since the body
 * expects the form to exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/exceptions.h"
#include "forms/form_description.h"
#include "tests/forms/contract/probe.h"

// What every backend does for the layer, each seen in its system's own way through its probe:
// the same tests on the fake, on Qt offscreen and on X11, and on Win32 under Wine.
namespace velmorin::forms::contract {
namespace {

using namespace std::chrono_literals;

// A label, a button and a timer whose handlers leave traces for the tests to read.
class TContractForm : public TForm {
 public:
  // The controls are built inside the constructor, so Line, OkButton and Timer can be used as soon
  // as CreateForm has returned.
  explicit TContractForm(TApplication& owner) : TForm(owner) { ReadForm(*this, Description()); }

  VELMORIN_FIELD(TLabel, Line);
  VELMORIN_FIELD(TButton, OkButton);
  VELMORIN_FIELD(TTimer, Timer);

  // The click is counted before on_click runs, so a handler that throws or closes the form has
  // still been counted. An empty on_click is allowed and does nothing.
  void OkButtonClick(TObject* /*sender*/) {
    ++clicks;
    if (on_click) on_click();
  }
  void TimerTimer(TObject* /*sender*/) { ticks.push_back(Backend().UptimeMs()); }

  int clicks = 0;
  std::function<void()> on_click;
  // The uptime clock at each tick.
  std::vector<std::uint64_t> ticks;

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

// Ends a loop that a failed test would leave running.
class Watchdog final : private TimerEvents {
 public:
  // The timer reports to this object, so app_ is declared, and therefore set, before timer_. The
  // 60 seconds must stay above what one loop can spend waiting; the nine quiet waits of 300 ms in
  // the key test, for example, add up to 2.7 seconds.
  Watchdog(Backend& backend, TApplication& app) : app_(app), timer_(backend.CreateTimer(*this)) {
    timer_->Start(60000);
  }
  ~Watchdog() override { timer_->Stop(); }

 private:
  // Adds a failure without throwing and then ends the loop, so that Run returns and the remaining
  // tests still get their turn.
  void Tick() override {
    ADD_FAILURE() << "the loop did not end";
    app_.Terminate();
  }
  TApplication& app_;
  std::unique_ptr<TimerPeer> timer_;
};

class Contract : public ::testing::Test {
 protected:
  // backend_ refers to the backend the probe hands out, so probe_ must be declared first and
  // outlive every use of backend_.
  Contract() : probe_(MakeProbe()), backend_(probe_->TheBackend()) {}

  // Runs the application's loop, which first shows the form, with body inside it; the loop ends
  // afterwards unless body ended it.
  void RunWith(TApplication& app, const std::function<void()>& body) {
    probe_->Post([&] {
      // A failed ASSERT inside body returns from body alone, so the lines after it still end the
      // loop.
      body();
      if (!app.Terminated()) app.Terminate();
    });
    // Armed only now and stopped when this function returns, so it covers this one loop and never
    // outlives app.
    const Watchdog watchdog(backend_, app);
    app.Run();
  }

  bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return probe_->Wait(condition, timeout);
  }

  std::unique_ptr<Probe> probe_;
  Backend& backend_;
};

TEST_F(Contract, AFormIsShownWithItsOuterFrameCentredOnTheVirtualScreen) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    // Half of what is left over goes on each side: a frame 400 wide on a screen 1000 wide belongs
    // at 300. A frame larger than the screen would give a negative offset, which is held at 0.
    const auto expected = [&] {
      const Rect outer = probe_->OuterBounds(*form);
      const Size screen = probe_->VirtualScreen();
      return Point{std::max(0, (screen.width - outer.width) / 2),
                   std::max(0, (screen.height - outer.height) / 2)};
    };
    // Both the frame and the target are read afresh at every poll, because a window system may add
    // the frame or move the window some time after it is first shown.
    const auto centred = [&] {
      const Rect outer = probe_->OuterBounds(*form);
      return probe_->Shown(*form) && Point{outer.left, outer.top} == expected();
    };
    const bool shown_centred = Wait(centred, 10s);
    const Rect outer = probe_->OuterBounds(*form);
    EXPECT_TRUE(shown_centred) << "at " << outer.left << "," << outer.top << ", not "
                               << expected().x << "," << expected().y;
    // The frame the layer centred with is the one the system drew.
    EXPECT_EQ(outer.width, form->BoundsRect().width);
    EXPECT_EQ(outer.height, form->BoundsRect().height);
    EXPECT_TRUE(Wait([&] { return probe_->ButtonFocused(*form); }, 5s));
  });
}

// The label's box is its text's extent as the backend measures it, whatever the text; where it
// reaches past the window's edge, the window scrolls, and the window keeps its size.
TEST_F(Contract, ALabelTakesTheSizeOfItsTextAsItGrowsAndShrinks) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    const Size inner = form->ClientSize();
    // The sequence grows the label past the window's edge with 120 wide letters and then shrinks
    // it to one, so the scroll bar has to appear and also go away again.
    for (const std::string& text :
         {std::string("A longer line of text"), std::string(120, 'M'), std::string("x")}) {
      SCOPED_TRACE(text);
      form->Line->SetCaption(text);
      // Read without a Wait: the native label must already have its new text and size when
      // SetCaption returns.
      const NativeControl line = probe_->Controls(*form).at(0);
      EXPECT_EQ(line.text, text);
      EXPECT_EQ((Size{line.bounds.width, line.bounds.height}),
                backend_.TextExtent(form->Line->Font(), text));
      const bool past_edge = form->Line->BoundsRect().Right() > inner.width;
      EXPECT_TRUE(Wait(
          [&] { return probe_->ScrollBarShown(*form, Orientation::Horizontal) == past_edge; }, 2s));
      EXPECT_EQ(form->ClientSize(), inner);
    }
  });
}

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

// A timer of whole seconds shows each second once: each tick reads the uptime clock one second on
// from the last.
TEST_F(Contract, ATimerOfWholeSecondsTicksOnceEachSecond) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return form->ticks.size() >= 4; }, 6s));
    for (std::size_t i = 1; i < form->ticks.size(); ++i) {
      // Whole seconds are compared, not distances: 5003 then 6001 passes as 5 and 6, whereas 5990
      // then 7004 fails as 5 and 7 although the ticks are only 1014 ms apart, because a display
      // would have skipped a second.
      EXPECT_EQ(form->ticks[i] / 1000, form->ticks[i - 1] / 1000 + 1)
          << form->ticks[i - 1] << " then " << form->ticks[i];
    }
  });
}

// Receives ticks straight from a backend timer, with no form or TTimer in between. backend has to
// be set before the timer is started, since Tick reads the clock through it.
struct CountedTicks final : TimerEvents {
  void Tick() override { ticks.push_back(backend->UptimeMs()); }
  Backend* backend = nullptr;
  std::vector<std::uint64_t> ticks;
};

// A clock that moves in steps (Wine's tick count: 16 ms) may show a tick that little early.
TEST_F(Contract, AOneShotTimerTicksOnceWhenDueAndNeverOnceStopped) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  // Declared before the timer that reports to it, so it is destroyed after that timer.
  CountedTicks events;
  events.backend = &backend_;
  const std::unique_ptr<TimerPeer> timer = backend_.CreateTimer(events);
  RunWith(app, [&] {
    const std::uint64_t armed = backend_.UptimeMs();
    ASSERT_TRUE(timer->Start(150));
    ASSERT_TRUE(Wait([&] { return !events.ticks.empty(); }, 3s));
    // Allows 20 ms for a coarse clock. Armed at 10000, the tick is due at 10150: one read at 10134
    // passes, one at 10129 does not. Adding on the left keeps the unsigned numbers from wrapping
    // below zero.
    EXPECT_GE(events.ticks[0] + 20, armed + 150);
    EXPECT_FALSE(Wait([&] { return events.ticks.size() > 1; }, 400ms));

    // The same timer can be armed again after it has fired. It is stopped within the same piece of
    // work, before it could fall due, so the count must stay at 1.
    ASSERT_TRUE(timer->Start(100));
    timer->Stop();
    EXPECT_FALSE(Wait([&] { return events.ticks.size() > 1; }, 400ms));
  });
}

// Closing the main form, by any way, ends the loop; each way here in a loop of its own.
TEST_F(Contract, EveryWayOfClosingTheWindowEndsTheLoop) {
  struct Way {
    const char* what;
    // Returns false where the system has no such way of closing; the loop is then ended by RunWith
    // instead.
    std::function<bool(Probe&, TContractForm&)> close;
  };
  const std::vector<Way> ways = {
      {"close box",
       [](Probe& probe, TContractForm& form) {
         probe.RequestClose(form);
         return true;
       }},
      {"a button that closes the form",
       [](Probe& probe, TContractForm& form) {
         form.on_click = [&form] { form.Close(); };
         probe.ClickButton(form);
         return true;
       }},
      {"destroyed by another program",
       [](Probe& probe, TContractForm& form) { return probe.DestroyFromOutside(form); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // Each way gets its own form and application, because the previous pair is spent once its
    // window has closed.
    TContractForm* form = nullptr;
    TApplication app(backend_);
    app.CreateForm(form);
    RunWith(app, [&] {
      ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
      // A way the system does not have is no test.
      if (way.close(*probe_, *form)) {
        EXPECT_TRUE(Wait([&] { return app.Terminated(); }, 5s));
      }
    });
  }
}

TEST_F(Contract, AfterALoopHasEndedTheNextOneRuns) {
  {
    // The inner scope destroys the first application before the second is made, so whatever ended
    // the first loop must not linger in the backend and end the next.
    TContractForm* form = nullptr;
    TApplication first(backend_);
    first.CreateForm(form);
    RunWith(first, [] {});
  }
  TContractForm* form = nullptr;
  TApplication second(backend_);
  second.CreateForm(form);
  // Checked after the loop: if the second Run returned at once without running the body, no
  // expectation inside it would have noticed.
  bool ran = false;
  RunWith(second, [&] { ran = Wait([&] { return probe_->Shown(*form); }, 10s); });
  EXPECT_TRUE(ran);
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
    // Counted after the box was seen, so only a tick delivered later can satisfy the wait.
    const std::size_t ticks = form->ticks.size();
    EXPECT_TRUE(Wait([&] { return form->ticks.size() > ticks; }, 3s)) << "the loop went on";
  });
}

TEST_F(Contract, AFailureThatEndsTheProgramIsShownInTheFailureBox) {
  const int exit_code = RunProgram(backend_, [&] {
    TContractForm* form = nullptr;
    TApplication app(backend_);
    app.CreateForm(form);
    // Thrown before any loop runs, so the failure box has to work without one.
    throw Exception("Start failed");
  });
  EXPECT_EQ(exit_code, 1);
  const std::vector<SeenBox> boxes = probe_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Application Error");
  // Only the beginning and the end of the text are fixed, because a platform that knows the
  // address puts " at " and the address between the module name and the full stop.
  EXPECT_TRUE(boxes[0].text.starts_with("Exception Exception in module " + backend_.ModuleName()))
      << boxes[0].text;
  EXPECT_TRUE(boxes[0].text.ends_with(".\nStart failed.")) << boxes[0].text;
}

TEST_F(Contract, AWindowMadeSmallerThanItsControlsShowsScrollBarsUntilItIsLargeAgain) {
  TContractForm* form = nullptr;
  TApplication app(backend_);
  app.CreateForm(form);
  RunWith(app, [&] {
    ASSERT_TRUE(Wait([&] { return probe_->Shown(*form); }, 10s));
    const Size inner = form->ClientSize();
    const auto bars = [&](bool shown) {
      // Captures by value, since the parameter shown is gone by the time Wait calls the returned
      // function.
      return [this, form, shown] {
        return probe_->ScrollBarShown(*form, Orientation::Horizontal) == shown &&
               probe_->ScrollBarShown(*form, Orientation::Vertical) == shown;
      };
    };
    // The button reaches 264 + 75 = 339 across and 56 + 25 = 81 down. Half of a 385 by 118 window
    // is 192 by 59, too small both ways, so both bars are called for.
    probe_->Resize(*form, {inner.width / 2, inner.height / 2});
    EXPECT_TRUE(Wait(bars(true), 5s));
    probe_->Resize(*form, inner);
    EXPECT_TRUE(Wait(bars(false), 5s));
    // A scroll offset left over from the small window would show here as a button drawn away from
    // its place.
    EXPECT_EQ(probe_->Controls(*form).at(1).bounds, form->OkButton->BoundsRect());
  });
}

}  // namespace
}  // namespace velmorin::forms::contract
