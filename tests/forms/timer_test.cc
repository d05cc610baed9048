#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/forms/test_form.h"

// The timer: each tick scheduled by the layer on the backend's one-shot timer, from the
// backend's uptime clock, on the fake backend.
namespace velmorin::forms {
namespace {

using fake::Box;

constexpr std::uint64_t kBoot = 4480 * 1000;  // some whole second of the uptime clock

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

// Armed at .790, the first tick is due at the next .500; each tick, however early or late it is
// handled within half a second, is followed by one at the next .500, read from the clock then.
TEST_F(TimerTest, ATimerOfWholeSecondsTicksAtEachHalfSecondOfTheUptimeClock) {
  backend.uptime_ms = kBoot + 790;
  Create();
  ASSERT_EQ(backend.Timer().waits, std::vector<unsigned>{710});
  std::uint64_t due = kBoot + 1500;
  for (const int off : {0, 16, 499, -1, -250, 0}) {
    const std::uint64_t handled = due + static_cast<std::uint64_t>(static_cast<std::int64_t>(off));
    TickAt(handled);
    EXPECT_TRUE(backend.Timer().armed);
    EXPECT_EQ(handled + LastWait(), due + 1000) << "tick handled " << off << " ms off";
    due += 1000;
  }
  EXPECT_EQ(form->ticks, 6);
}

TEST_F(TimerTest, OtherIntervalsTickAnIntervalAfterTheLastTick) {
  backend.uptime_ms = kBoot + 790;
  Create();
  form->Timer->SetInterval(250);
  for (const std::uint64_t now : {kBoot + 1040, kBoot + 1333, kBoot + 1500}) TickAt(now);
  EXPECT_EQ(backend.Timer().waits, (std::vector<unsigned>{710, 250, 250, 250, 250}));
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

// The tick that finds the system refusing to arm the timer again still runs its handler; then the
// failure is reported like any other of the loop.
TEST_F(TimerTest, ATimerTheSystemRefusesToArmAgainIsReportedAfterItsTick) {
  Create();
  backend.Timer().refuse = true;
  backend.Post([&] { backend.Timer().Tick(); });
  app.Run();
  EXPECT_EQ(LabelPeer().text, "tick 1");
  EXPECT_FALSE(backend.Timer().armed);
  EXPECT_EQ(backend.boxes, (std::vector<Box>{{"velmorin", "Not enough timers available."}}));
}

}  // namespace
}  // namespace velmorin::forms
