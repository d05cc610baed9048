#include "uptime/uptime_texts.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/uptime/test_formats.h"

namespace velmorin::uptime {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using fixtures::ItalianFormats;
using fixtures::UsFormats;

TEST(RunningTimeLine, SplitsIntoDaysHoursMinutesSeconds) {
  struct Case {
    milliseconds since_start;
    const char* line;
  };
  const std::vector<Case> cases = {
      {0ms, " Per : 0 giorni 0 ore 0 minuti 0 secondi"},
      {999ms, " Per : 0 giorni 0 ore 0 minuti 0 secondi"},
      {59999ms, " Per : 0 giorni 0 ore 0 minuti 59 secondi"},
      {60000ms, " Per : 0 giorni 0 ore 1 minuti 0 secondi"},
      {86399999ms, " Per : 0 giorni 23 ore 59 minuti 59 secondi"},
      {86400000ms, " Per : 1 giorni 0 ore 0 minuti 0 secondi"},
      {93784005ms, " Per : 1 giorni 2 ore 3 minuti 4 secondi"},
      // Past the 32-bit range the count goes on instead of starting over.
      {4294967295ms, " Per : 49 giorni 17 ore 2 minuti 47 secondi"},
      {4294967296ms, " Per : 49 giorni 17 ore 2 minuti 47 secondi"},
      {4294968000ms, " Per : 49 giorni 17 ore 2 minuti 48 secondi"},
      {days{100}, " Per : 100 giorni 0 ore 0 minuti 0 secondi"},
      {days{12345} + 1h + 10min + 1s, " Per : 12345 giorni 1 ore 10 minuti 1 secondi"},
      {-5ms, " Per : 0 giorni 0 ore 0 minuti 0 secondi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunningTimeLine(c.since_start), c.line) << c.since_start.count() << " ms";
  }
}

// A zone whose offset from UTC changes once, at `change`: enough to see on which time line the
// running time is subtracted.
class OneChangeZone final : public ZoneRules {
 public:
  OneChangeZone(minutes before, sys_seconds change, minutes after)
      : before_(before), change_(change), after_(after) {}
  LocalInstant ToLocal(Instant instant) const override {
    return LocalInstant{instant.time_since_epoch() + (instant < change_ ? before_ : after_)};
  }

 private:
  minutes before_;
  sys_seconds change_;
  minutes after_;
};

const OneChangeZone kCentralEuropeWinter{60min, sys_days{2000y / 1 / 1}, 60min};

// The instant that the wall clock of `zone` shows as `local`, for zones without a change near it.
Instant At(local_days day, milliseconds time, minutes offset) {
  return Instant{day.time_since_epoch() + time - offset};
}

TEST(StartInstantLine, WritesTheStartInTheRegionalFormats) {
  struct Case {
    const char* what;
    Instant now;
    milliseconds since_start;
    RegionalFormats formats;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"an hour after a 9 o'clock start", At(local_days{2024y / 12 / 17}, 10h, 60min), 1h,
       ItalianFormats(), " Acceso il :  17/12/2024  alle...:  09:00:00"},
      {"the date goes back a day", At(local_days{2024y / 12 / 18}, 30min, 60min), 1h,
       ItalianFormats(), " Acceso il :  17/12/2024  alle...:  23:30:00"},
      {"12-hour clock, milliseconds dropped",
       At(local_days{2024y / 12 / 17}, 15h + 4min + 5250ms, 60min), 1000ms, UsFormats(),
       " Acceso il :  12/17/2024  alle...:  3:04:04 PM"},
      {"no time since start is the present",
       At(local_days{2024y / 12 / 17}, 15h + 4min + 5999ms, 60min), 0ms, ItalianFormats(),
       " Acceso il :  17/12/2024  alle...:  15:04:05"},
      {"further back than 49.7 days", At(local_days{2024y / 12 / 17}, 10h, 60min), days{100} + 1h,
       ItalianFormats(), " Acceso il :  08/09/2024  alle...:  09:00:00"},
      {"the settings' defaults", At(local_days{2024y / 3 / 5}, 8h + 7min + 9s, 60min), 0ms,
       WithDefaults({}), " Acceso il :  3/5/24  alle...:  08:07:09"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartInstantLine(c.since_start, c.now, kCentralEuropeWinter, c.formats), c.line)
        << c.what;
  }
}

TEST(StartInstantLine, SubtractsOnTheUtcTimeLineAcrossADaylightSavingChange) {
  // Summer time ends at 01:00 UTC on 27 October 2024 and starts at 01:00 UTC on 31 March 2024.
  const OneChangeZone autumn{120min, sys_days{2024y / 10 / 27} + 1h, 60min};
  const OneChangeZone spring{60min, sys_days{2024y / 3 / 31} + 1h, 120min};

  EXPECT_EQ(
      StartInstantLine(9h, At(local_days{2024y / 10 / 27}, 10h, 60min), autumn, ItalianFormats()),
      " Acceso il :  27/10/2024  alle...:  02:00:00");
  EXPECT_EQ(
      StartInstantLine(12h, At(local_days{2024y / 3 / 31}, 12h, 120min), spring, ItalianFormats()),
      " Acceso il :  30/03/2024  alle...:  23:00:00");
}

TEST(StartInstantLine, BeforeTheEpochStillFloorsToTheRightDayAndSecond) {
  const Instant now = At(local_days{1970y / 1 / 1}, 0ms, 60min);
  EXPECT_EQ(StartInstantLine(1500ms, now, kCentralEuropeWinter, ItalianFormats()),
            " Acceso il :  31/12/1969  alle...:  23:59:58");
}

TEST(StartInstant, IsTheRunningTimeBeforeNow) {
  const Instant now{sys_days{2024y / 12 / 17} + 9h};
  EXPECT_EQ(StartInstant(93784005ms, now), now - 93784005ms);
  EXPECT_EQ(StartInstant(-1ms, now), now);
}

}  // namespace
}  // namespace velmorin::uptime
