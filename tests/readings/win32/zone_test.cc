#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readings/readings.h"

// Wine takes the zone from the host's TZ, so CTest runs this program once per zone below; each run
// checks the rules of its own zone.
namespace velmorin::readings {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

struct ZoneCase {
  uptime::Instant utc;
  uptime::LocalInstant local;
};

constexpr uptime::Instant Utc(year_month_day date, milliseconds time) {
  return sys_days{date} + time;
}
constexpr uptime::LocalInstant Local(year_month_day date, milliseconds time) {
  return local_days{date} + time;
}

const std::map<std::string, std::vector<ZoneCase>>& CasesByZone() {
  static const std::map<std::string, std::vector<ZoneCase>> cases = {
      {"Europe/Rome",
       {
           {Utc(2024y / 1 / 15, 12h + 34min + 56s + 789ms),
            Local(2024y / 1 / 15, 13h + 34min + 56s + 789ms)},
           {Utc(2024y / 3 / 31, 0h + 59min), Local(2024y / 3 / 31, 1h + 59min)},
           {Utc(2024y / 3 / 31, 1h), Local(2024y / 3 / 31, 3h)},
           {Utc(2024y / 10 / 27, 0h + 30min), Local(2024y / 10 / 27, 2h + 30min)},
           {Utc(2024y / 10 / 27, 1h + 30min), Local(2024y / 10 / 27, 2h + 30min)},
           {Utc(2024y / 12 / 31, 23h + 30min), Local(2025y / 1 / 1, 0h + 30min)},
       }},
      {"America/New_York",
       {
           // The United States moved their change in 2007: the rules of the instant's own year
           // apply, not this year's.
           {Utc(2006y / 3 / 20, 12h), Local(2006y / 3 / 20, 7h)},
           {Utc(2007y / 3 / 20, 12h), Local(2007y / 3 / 20, 8h)},
           {Utc(2006y / 10 / 31, 12h), Local(2006y / 10 / 31, 7h)},
           {Utc(2007y / 10 / 31, 12h), Local(2007y / 10 / 31, 8h)},
           {Utc(2024y / 11 / 3, 5h + 30min), Local(2024y / 11 / 3, 1h + 30min)},
           {Utc(2024y / 11 / 3, 6h + 30min), Local(2024y / 11 / 3, 1h + 30min)},
           {Utc(2025y / 1 / 1, 3h), Local(2024y / 12 / 31, 22h)},
       }},
      {"Australia/Sydney",
       {
           // Summer time spans New Year here.
           {Utc(2024y / 12 / 31, 14h), Local(2025y / 1 / 1, 1h)},
           {Utc(2024y / 4 / 6, 15h + 30min), Local(2024y / 4 / 7, 2h + 30min)},
           {Utc(2024y / 4 / 6, 16h + 30min), Local(2024y / 4 / 7, 2h + 30min)},
           {Utc(2024y / 7 / 1, 0h), Local(2024y / 7 / 1, 10h)},
           {Utc(2024y / 10 / 5, 16h), Local(2024y / 10 / 6, 3h)},
       }},
  };
  return cases;
}

std::string ZoneName() {
  const char* zone = std::getenv("TZ");
  return zone ? zone : "";
}

TEST(LocalZone, AppliesTheRulesInForceAtEachInstant) {
  const auto found = CasesByZone().find(ZoneName());
  ASSERT_NE(found, CasesByZone().end()) << "no cases for TZ=\"" << ZoneName() << "\"";
  const std::vector<ZoneCase>& cases = found->second;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(LocalZone().ToLocal(cases[i].utc), cases[i].local) << "case " << i;
  }
}

// The whole line across a change of daylight saving time: subtracting on the UTC time line keeps
// the start instant right where subtracting from the wall clock would be an hour off.
TEST(LocalZone, TheStartInstantLineAcrossADaylightSavingChange) {
  if (ZoneName() != "Europe/Rome") GTEST_SKIP() << "the cases are for Europe/Rome";
  uptime::RegionalFormats italian;
  italian.short_date = "dd/MM/yyyy";
  const uptime::RegionalFormats formats = uptime::WithDefaults(italian);
  // 27 October 2024 10:00 CET; 31 March 2024 12:00 CEST.
  EXPECT_EQ(uptime::StartInstantLine(9h, Utc(2024y / 10 / 27, 9h), LocalZone(), formats),
            " Acceso il :  27/10/2024  alle...:  02:00:00");
  EXPECT_EQ(uptime::StartInstantLine(12h, Utc(2024y / 3 / 31, 10h), LocalZone(), formats),
            " Acceso il :  30/03/2024  alle...:  23:00:00");
}

}  // namespace
}  // namespace velmorin::readings
