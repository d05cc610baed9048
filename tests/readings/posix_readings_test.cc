#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "readings/posix/clocks.h"
#include "readings/posix/lc_time_mapping.h"
#include "readings/posix/lc_time_reader.h"
#include "readings/readings.h"
#include "uptime/uptime_texts.h"

namespace velmorin::readings {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Sets an environment variable for the life of the guard, then puts back what was there. tzset()
// on both sides keeps the C library's zone in step with TZ.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
    tzset();
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
    tzset();
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string MissingLocale(const std::string& name) {
  const char* dir = std::getenv("LOCPATH");
  return "locale " + name + " not found in LOCPATH=" + (dir ? dir : "(unset)") +
         "; scripts/make-locales.sh build/locales compiles it";
}

std::optional<uptime::RegionalFormats> LocaleFormats(const std::string& name) {
  const std::optional<posix::LcTime> items = posix::ReadLcTime(name.c_str());
  if (!items) return std::nullopt;
  return uptime::WithDefaults(posix::MapLcTime(*items));
}

uptime::Instant At(sys_days day, milliseconds time_of_day) {
  return uptime::Instant{day} + time_of_day;
}

uptime::LocalInstant LocalAt(local_days day, milliseconds time_of_day) {
  return uptime::LocalInstant{day} + time_of_day;
}

TEST(PosixLocales, StartInstantLineInEachLocale) {
  const ScopedEnv tz("TZ", "UTC");
  struct Case {
    std::string locale;
    milliseconds now_time_of_day;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"it_IT.UTF-8", 10h, " Acceso il :  17/12/2024  alle...:  09:00:00"},
      {"it_IT.UTF-8", 22h + 30min, " Acceso il :  17/12/2024  alle...:  21:30:00"},
      {"de_DE.UTF-8", 10h, " Acceso il :  17.12.2024  alle...:  09:00:00"},
      {"en_US.UTF-8", 10h, " Acceso il :  12/17/2024  alle...:  09:00:00 AM"},
      {"en_US.UTF-8", 22h + 30min, " Acceso il :  12/17/2024  alle...:  09:30:00 PM"},
      {"en_US.UTF-8", 1h, " Acceso il :  12/17/2024  alle...:  12:00:00 AM"},
      {"ja_JP.UTF-8", 10h, " Acceso il :  2024年12月17日  alle...:  09:00:00"},
      {"ja_JP.UTF-8", 22h + 30min, " Acceso il :  2024年12月17日  alle...:  21:30:00"},
      {"fi_FI.UTF-8", 10h, " Acceso il :  17.12.2024  alle...:  09.00.00"},
  };
  for (const Case& c : cases) {
    const std::optional<uptime::RegionalFormats> formats = LocaleFormats(c.locale);
    ASSERT_TRUE(formats) << MissingLocale(c.locale);
    const uptime::Instant now = At(2024y / December / 17, c.now_time_of_day);
    EXPECT_EQ(uptime::StartInstantLine(1h, now, LocalZone(), *formats), c.line) << c.locale;
  }
}

TEST(PosixLocales, NamesAndDesignatorsComeFromTheLocale) {
  const std::optional<uptime::RegionalFormats> italian = LocaleFormats("it_IT.UTF-8");
  ASSERT_TRUE(italian) << MissingLocale("it_IT.UTF-8");
  EXPECT_EQ(italian->short_date, "dd/mm/yyyy");
  EXPECT_EQ(italian->long_day_names[2], "martedì");
  EXPECT_EQ(italian->short_month_names[11], "dic");
  EXPECT_EQ(italian->long_month_names[0], "gennaio");

  // The same texts from a locale that keeps them in Latin-1.
  const std::optional<uptime::RegionalFormats> latin1 = LocaleFormats("it_IT.ISO-8859-1");
  ASSERT_TRUE(latin1) << MissingLocale("it_IT.ISO-8859-1");
  EXPECT_EQ(latin1->long_day_names, italian->long_day_names);
  EXPECT_EQ(latin1->long_day_names[5], "venerdì");
  EXPECT_EQ(latin1->short_date, italian->short_date);

  const std::optional<uptime::RegionalFormats> japanese = LocaleFormats("ja_JP.UTF-8");
  ASSERT_TRUE(japanese) << MissingLocale("ja_JP.UTF-8");
  EXPECT_EQ(japanese->am_designator, "午前");
  EXPECT_EQ(japanese->pm_designator, "午後");
  EXPECT_EQ(japanese->long_day_names[0], "日曜日");

  const std::optional<uptime::RegionalFormats> american = LocaleFormats("en_US.UTF-8");
  ASSERT_TRUE(american) << MissingLocale("en_US.UTF-8");
  EXPECT_EQ(american->clock, uptime::HourClock::TwelveHour);
  EXPECT_EQ(american->hour_digits, uptime::HourDigits::LeadingZero);
  EXPECT_EQ(american->designator_place, uptime::DesignatorPlace::AfterTime);
  EXPECT_EQ(american->am_designator, "AM");
}

TEST(PosixLocales, UnknownLocaleReadsAsNothing) {
  EXPECT_FALSE(posix::ReadLcTime("xx_NOWHERE.UTF-8"));
}

// Read once; read again only when asked, from the environment of that moment. A locale the system
// lacks gives the POSIX locale's formats.
TEST(PosixLocales, UserFormatsFollowTheEnvironmentWhenReadAgain) {
  ASSERT_TRUE(posix::ReadLcTime("de_DE.UTF-8")) << MissingLocale("de_DE.UTF-8");
  const uptime::RegionalFormats& formats = Present().UserFormats();
  {
    const ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    Present().ReReadUserFormats();
    EXPECT_EQ(&Present().UserFormats(), &formats);
    EXPECT_EQ(formats.short_date, "dd.mm.yyyy");

    const ScopedEnv italian("LC_ALL", "it_IT.UTF-8");
    EXPECT_EQ(Present().UserFormats().short_date, "dd.mm.yyyy");

    const ScopedEnv missing("LC_ALL", "xx_NOWHERE.UTF-8");
    Present().ReReadUserFormats();
    EXPECT_EQ(formats.short_date, "mm/dd/yy");
    EXPECT_EQ(formats.clock, uptime::HourClock::TwentyFourHour);
    EXPECT_EQ(formats.am_designator, "AM");
    EXPECT_EQ(formats.long_month_names[0], "January");
  }
  Present().ReReadUserFormats();
}

TEST(PosixLocales, ConvertsOtherCharacterSetsToUtf8) {
  struct Case {
    std::string text;
    const char* codeset;
    std::optional<std::string> utf8;
  };
  std::string long_latin1(1000, '\xEC');
  std::string long_utf8;
  for (int i = 0; i < 1000; ++i) long_utf8 += "ì";
  const std::vector<Case> cases = {
      {"luned\xEC", "ISO-8859-1", "lunedì"},
      {"\xB8\xE1\xC1\xB0", "EUC-JP", "午前"},
      {"\x1B$B8aA0\x1B(B", "ISO-2022-JP", "午前"},
      {"%H:%M", "ANSI_X3.4-1968", "%H:%M"},
      {"", "ISO-8859-1", ""},
      {long_latin1, "ISO-8859-1", long_utf8},
      {"\xE9", "ANSI_X3.4-1968", std::nullopt},
      {"\xB8", "EUC-JP", std::nullopt},
      {"x", "NO-SUCH-SET", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::ToUtf8(c.text, c.codeset), c.utf8) << c.codeset << " \"" << c.text << "\"";
  }
}

TEST(PosixZone, FollowsTheZoneRulesInForceAtTheInstant) {
  struct Case {
    const char* tz;
    uptime::Instant instant;
    uptime::LocalInstant local;
  };
  const std::vector<Case> cases = {
      {"UTC", At(2024y / December / 17, 9h), LocalAt(local_days{2024y / December / 17}, 9h)},
      {"Asia/Kolkata", At(2024y / December / 17, 9h),
       LocalAt(local_days{2024y / December / 17}, 14h + 30min)},
      {"Europe/Rome", At(2024y / December / 17, 9h),
       LocalAt(local_days{2024y / December / 17}, 10h)},
      {"Europe/Rome", At(2024y / July / 1, 9h), LocalAt(local_days{2024y / July / 1}, 11h)},
      // Both sides of the spring and autumn changes of 2024.
      {"Europe/Rome", At(2024y / March / 31, 59min + 59s + 999ms),
       LocalAt(local_days{2024y / March / 31}, 1h + 59min + 59s + 999ms)},
      {"Europe/Rome", At(2024y / March / 31, 1h), LocalAt(local_days{2024y / March / 31}, 3h)},
      {"Europe/Rome", At(2024y / October / 27, 59min + 59s + 999ms),
       LocalAt(local_days{2024y / October / 27}, 2h + 59min + 59s + 999ms)},
      {"Europe/Rome", At(2024y / October / 27, 1h), LocalAt(local_days{2024y / October / 27}, 2h)},
      // Before 1970 the half second before a change still belongs to the old rules.
      {"Europe/Rome", At(1968y / May / 25, 22h + 59min + 59s + 500ms),
       LocalAt(local_days{1968y / May / 25}, 23h + 59min + 59s + 500ms)},
      {"Europe/Rome", At(1968y / May / 25, 23h), LocalAt(local_days{1968y / May / 26}, 1h)},
      {"UTC", uptime::Instant{-1ms}, uptime::LocalInstant{-1ms}},
  };
  for (const Case& c : cases) {
    const ScopedEnv tz("TZ", c.tz);
    EXPECT_EQ(LocalZone().ToLocal(c.instant), c.local)
        << "TZ=" << c.tz << " at " << c.instant.time_since_epoch().count() << " ms";
  }
}

TEST(PosixZone, NoticesAChangedTzWithoutHelp) {
  const ScopedEnv tz("TZ", "UTC");
  const uptime::Instant instant = At(2024y / December / 17, 9h);
  EXPECT_EQ(LocalZone().ToLocal(instant), LocalAt(local_days{2024y / December / 17}, 9h));
  setenv("TZ", "Asia/Tokyo", 1);  // no tzset() here: the zone has to see the change itself
  EXPECT_EQ(LocalZone().ToLocal(instant), LocalAt(local_days{2024y / December / 17}, 18h));
}

TEST(PosixZone, DaylightSavingChangeBetweenStartAndNow) {
  const ScopedEnv tz("TZ", "Europe/Rome");
  const std::optional<uptime::RegionalFormats> italian = LocaleFormats("it_IT.UTF-8");
  ASSERT_TRUE(italian) << MissingLocale("it_IT.UTF-8");
  // 10:00 CET and 12:00 CEST.
  EXPECT_EQ(uptime::StartInstantLine(9h, At(2024y / October / 27, 9h), LocalZone(), *italian),
            " Acceso il :  27/10/2024  alle...:  02:00:00");
  EXPECT_EQ(uptime::StartInstantLine(12h, At(2024y / March / 31, 10h), LocalZone(), *italian),
            " Acceso il :  30/03/2024  alle...:  23:00:00");
}

TEST(PosixClocks, AFailingClockNamesTheCall) {
  try {
    posix::ReadClock(static_cast<clockid_t>(1000), "clock_gettime(bogus)");
    FAIL() << "no exception";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::invalid_argument);
    EXPECT_NE(std::string(error.what()).find("clock_gettime(bogus)"), std::string::npos)
        << error.what();
  }
}

// The first field of /proc/uptime: seconds since boot, suspended time included.
std::optional<double> ProcUptimeSeconds() {
  std::ifstream file("/proc/uptime");
  double seconds = 0;
  if (!(file >> seconds)) return std::nullopt;
  return seconds;
}

TEST(PosixClocks, SinceStartAgreesWithTheKernel) {
  const std::optional<double> before = ProcUptimeSeconds();
  const milliseconds since_start = SinceStart();
  const std::optional<double> after = ProcUptimeSeconds();
  ASSERT_TRUE(before && after) << "/proc/uptime is unreadable";
  EXPECT_GT(since_start, 0ms);
  // /proc/uptime shows hundredths; a second of slack either way is far from any real fault.
  EXPECT_GE(since_start.count(), static_cast<long long>(*before * 1000) - 1000);
  EXPECT_LE(since_start.count(), static_cast<long long>(*after * 1000) + 1000);
  EXPECT_LE(since_start, SinceStart());
}

TEST(PosixClocks, NowIsTheSystemClockInMilliseconds) {
  const auto before = floor<milliseconds>(system_clock::now());
  const uptime::Instant now = Now();
  const auto after = floor<milliseconds>(system_clock::now());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace velmorin::readings
