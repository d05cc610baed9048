#include <gtest/gtest.h>

#include <cstdint>

#include "forms/tick_schedule.h"

namespace velmorin::forms {
namespace {

constexpr std::uint64_t kBoot = 4480 * 1000;  // some whole second of the uptime clock

TEST(TickSchedule, TheFirstTickComesAtTheNextHalfSecondWithinOneInterval) {
  struct Case {
    std::uint64_t phase;
    std::uint64_t wait;
  };
  for (const Case& c : {Case{0, 500}, Case{1, 499}, Case{499, 1}, Case{500, 1000}, Case{501, 999},
                        Case{790, 710}, Case{999, 501}}) {
    EXPECT_EQ(NextTickWait(kBoot + c.phase, 1000, true), c.wait) << "armed at ." << c.phase;
  }
}

TEST(TickSchedule, EachTickComesAtTheHalfSecondAfterTheLastWhetherLateOrEarly) {
  // Armed at .790, the first tick comes at .500; whenever within half a second of it a tick is
  // handled, the next one is due at the next .500, and reads the next second.
  std::uint64_t due = kBoot + 790 + NextTickWait(kBoot + 790, 1000, true);
  for (const std::int64_t off : {0, 1, 16, 250, 499, -1, -15, -250, -499, 0}) {
    const std::uint64_t handled = due + static_cast<std::uint64_t>(off);
    const std::uint64_t next = handled + NextTickWait(handled, 1000, false);
    EXPECT_EQ(next, due + 1000) << "tick handled " << off << " ms off";
    // The second this tick read is followed by the very next one.
    EXPECT_EQ(next / 1000, handled / 1000 + 1) << "tick handled " << off << " ms off";
    due = next;
  }
}

TEST(TickSchedule, ATickOffByMoreThanHalfASecondStartsTheScheduleAgain) {
  // After the system slept, or the loop was held up: the next tick is at the next half second
  // that leaves at least half a second.
  EXPECT_EQ(NextTickWait(kBoot + 0, 1000, false), 1500);
  EXPECT_EQ(NextTickWait(kBoot + 400, 1000, false), 1100);
}

TEST(TickSchedule, LongerIntervalsOfWholeSecondsKeepTheHalfSecond) {
  EXPECT_EQ(NextTickWait(kBoot + 250, 3000, true), 2250);
  EXPECT_EQ(NextTickWait(kBoot + 520, 3000, false), 2980);
  EXPECT_TRUE(WholeSeconds(3000));
  EXPECT_FALSE(WholeSeconds(0));
  EXPECT_FALSE(WholeSeconds(1500));
  EXPECT_FALSE(WholeSeconds(250));
}

}  // namespace
}  // namespace velmorin::forms
