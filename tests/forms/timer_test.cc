#include "forms/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/forms/test_form.h"

// The timer: its whole-second schedule, and each tick armed by the layer on the backend's
// one-shot timer, on the fake backend.
namespace velmorin::forms {
namespace {

using fake::Box;
using fake::FakeBackend;

constexpr std::uint64_t kBoot = 4480 * 1000;  // some whole second of the uptime clock

TEST(TickScheduleTest, TheFirstTickComesAtTheNextHalfSecondWithinOneInterval) {
  struct Case {
    std::uint64_t phase;
    std::uint64_t wait;
  };
  for (const Case& c : {Case{0, 500}, Case{1, 499}, Case{499, 1}, Case{500, 1000}, Case{501, 999},
                        Case{790, 710}, Case{999, 501}}) {
    EXPECT_EQ(NextTickWait(kBoot + c.phase, 1000, true), c.wait) << "armed at ." << c.phase;
  }
}

// Whenever within half a second of its time a tick is handled, the next one is due at the next
// .500, and reads the next second.
TEST(TickScheduleTest, EachTickComesAtTheHalfSecondAfterTheLastWhetherLateOrEarly) {
  std::uint64_t due = kBoot + 1500;
  for (const std::int64_t off : {0, 1, 16, 250, 499, -1, -15, -250, -499, 0}) {
    const std::uint64_t handled = due + static_cast<std::uint64_t>(off);
    const std::uint64_t next = handled + NextTickWait(handled, 1000, false);
    EXPECT_EQ(next, due + 1000) << "tick handled " << off << " ms off";
    EXPECT_EQ(next / 1000, handled / 1000 + 1) << "tick handled " << off << " ms off";
    due = next;
  }
}

// After the system slept, or the loop was held up: the next half second that leaves at least
// half a second.
TEST(TickScheduleTest, ATickOffByMoreThanHalfASecondStartsTheScheduleAgain) {
  EXPECT_EQ(NextTickWait(kBoot + 0, 1000, false), 1500u);
  EXPECT_EQ(NextTickWait(kBoot + 400, 1000, false), 1100u);
}

TEST(TickScheduleTest, LongerIntervalsOfWholeSecondsKeepTheHalfSecond) {
  EXPECT_EQ(NextTickWait(kBoot + 250, 3000, true), 2250u);
  EXPECT_EQ(NextTickWait(kBoot + 520, 3000, false), 2980u);
  EXPECT_TRUE(WholeSeconds(3000));
  EXPECT_FALSE(WholeSeconds(0));
  EXPECT_FALSE(WholeSeconds(1500));
}

class TimerTest : public FormTest {
 protected:
  // A tick handled when the uptime clock reads now.
  void TickAt(std::uint64_t now) {
    backend.uptime_ms = now;
    backend.Timer().Tick();
  }
  unsigned LastWait() const { return backend.Timer().waits.back(); }
};

TEST_F(TimerTest, TicksRunTheHandlerWithTheTimerAsSender) {
  Create();
  backend.Post([&] { backend.Timer().Tick(); });
  backend.Post([&] { backend.Timer().Tick(); });
  app.Run();
  EXPECT_EQ(LabelPeer().text, "tick 2");
  EXPECT_EQ(form->senders, (std::vector<TObject*>{form->Timer.get(), form->Timer.get()}));
  EXPECT_TRUE(backend.Timer().armed);
}

// Armed at .790 and handled a quarter of a second late at 1.750, a timer of whole seconds waits
// for 2.500, not an interval; one of 250 ms waits its interval.
TEST_F(TimerTest, OnlyATimerOfWholeSecondsKeepsToTheSchedule) {
  backend.uptime_ms = kBoot + 790;
  Create();
  TickAt(kBoot + 1750);
  EXPECT_EQ(backend.Timer().waits, (std::vector<unsigned>{710, 750}));

  form->Timer->SetInterval(250);
  TickAt(kBoot + 2333);
  EXPECT_EQ(backend.Timer().waits, (std::vector<unsigned>{710, 750, 250, 250}));
}

// The handler has the last word: a timer it stops stays stopped, one it gives a new interval is
// scheduled anew for it.
TEST_F(TimerTest, AHandlerThatStopsOrChangesTheTimerHasTheLastWord) {
  backend.uptime_ms = kBoot;
  Create();
  form->on_tick = [&] { form->Timer->SetEnabled(false); };
  TickAt(kBoot + 500);
  EXPECT_FALSE(backend.Timer().armed);
  const std::size_t waits = backend.Timer().waits.size();

  form->on_tick = [&] { form->Timer->SetInterval(3000); };
  backend.uptime_ms = kBoot + 2100;
  form->Timer->SetEnabled(true);
  EXPECT_EQ(LastWait(), 400u);
  TickAt(kBoot + 2520);
  EXPECT_TRUE(backend.Timer().armed);
  EXPECT_EQ(backend.Timer().waits.size(), waits + 3);
  EXPECT_EQ(LastWait(), 2980u) << "the first tick of the new interval, at the next .500";
  EXPECT_TRUE(backend.boxes.empty());
}

// Refused while the form is read, the timer fails the reading by its name; refused when a tick
// arms it again, the tick still runs its handler and the failure is then reported like any other
// of the loop.
TEST(RefusedTimerTest, IsAFailureOfTheReadingOrOfTheTickThatFindsItRefused) {
  const std::string refused = "Not enough timers available";
  ExpectReadError(TestDescription(), "Error reading Timer.OnTimer: " + refused,
                  /*refuse_timers=*/true);
  FakeBackend backend;
  TApplication app{backend};
  TTestForm* form = nullptr;
  app.CreateForm(form, TestDescription());
  backend.Timer().refuse = true;
  backend.Post([&] { backend.Timer().Tick(); });
  app.Run();
  EXPECT_EQ(backend.Window().Control(0)->text, "tick 1");
  EXPECT_FALSE(backend.Timer().armed);
  EXPECT_EQ(backend.boxes, (std::vector<Box>{{"velmorin", refused + "."}}));
}

}  // namespace
}  // namespace velmorin::forms
