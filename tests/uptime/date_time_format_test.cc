#include "uptime/date_time_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/uptime/test_formats.h"

namespace velmorin::uptime {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using fixtures::ItalianFormats;

std::string Date(std::string short_date, year_month_day date,
                 RegionalFormats formats = ItalianFormats()) {
  formats.short_date = std::move(short_date);
  std::string out;
  AppendDate(out, date, formats);
  return out;
}

TEST(AppendDate, WritesEachFormLetterInEitherCase) {
  struct Case {
    const char* format;
    const char* text;
  };
  // Tuesday 5 March 2024.
  const std::vector<Case> cases = {
      {"dd/MM/yyyy", "05/03/2024"},
      {"d/m/y", "5/3/24"},
      {"D/M/YY", "5/3/24"},
      {"ddd dddd", "mar martedì"},
      {"mmm mmmm", "mar marzo"},
      {"yyy", "2024"},
      {"YyYyY", "2024"},
      {"dD", "05"},
      // Longer runs than the longest form take that form.
      {"ddddd", "martedì"},
      {"mmmmmmmm", "marzo"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Date(c.format, 2024y / 3 / 5), c.text) << c.format;
}

TEST(AppendDate, CopiesQuotedAndOtherText) {
  struct Case {
    const char* format;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"'day' d", "day 5"},
      {"\"m/d\" m", "m/d 3"},
      {"'\"'d\"'\"", "\"5'"},
      {"''d", "5"},
      {"d 'unterminated m", "5 unterminated m"},
      {"yyyy年m月d日", "2024年3月5日"},
      {"d. h, n, s, t, z", "5. h, n, s, t, z"},
      {"d.m-yy", "5.3-24"},
  };
  for (const Case& c : cases) EXPECT_EQ(Date(c.format, 2024y / 3 / 5), c.text) << c.format;
}

TEST(AppendDate, WritesTheRegionalSeparators) {
  RegionalFormats formats = ItalianFormats();
  formats.date_separator = ".";
  formats.time_separator = "·";
  EXPECT_EQ(Date("d/m/yyyy:x'/:'", 2024y / 12 / 17, formats), "17.12.2024·x/:");
}

TEST(AppendDate, YearsOutsideFourDigits) {
  EXPECT_EQ(Date("yyyy yy", 987y / 1 / 1), "0987 87");
  EXPECT_EQ(Date("yyyy yy", 12345y / 1 / 1), "12345 45");
  EXPECT_EQ(Date("yyyy yy", -44y / 3 / 15), "-0044 44");
}

TEST(AppendDate, AnInvalidMonthWritesNoName) {
  EXPECT_EQ(Date("m mmm|", year{2024} / month{13} / day{1}), "13 |");
}

TEST(AppendDate, LongFormatsAreWrittenInOnePass) {
  std::string format;
  for (int i = 0; i < 10000; ++i) format += "d/";
  const std::string text = Date(format, 2024y / 3 / 5);
  EXPECT_EQ(text.size(), 20000u);
  EXPECT_EQ(text.substr(0, 6), "5/5/5/");
}

std::string Time(hh_mm_ss<seconds> time, const RegionalFormats& formats) {
  std::string out;
  AppendTime(out, time, formats);
  return out;
}

TEST(AppendTime, FollowsTheClockSettings) {
  RegionalFormats twelve_hour = fixtures::UsFormats();
  RegionalFormats designator_first = twelve_hour;
  designator_first.designator_place = DesignatorPlace::BeforeTime;
  designator_first.hour_digits = HourDigits::LeadingZero;
  RegionalFormats no_leading_zero = ItalianFormats();
  no_leading_zero.hour_digits = HourDigits::NoLeadingZero;
  RegionalFormats dotted = ItalianFormats();
  dotted.time_separator = ".";
  RegionalFormats default_designators;
  default_designators.clock = HourClock::TwelveHour;
  default_designators = WithDefaults(default_designators);

  struct Case {
    seconds time;
    RegionalFormats formats;
    const char* text;
  };
  const std::vector<Case> cases = {
      {9h + 5min + 7s, ItalianFormats(), "09:05:07"},
      {23h + 59min + 59s, ItalianFormats(), "23:59:59"},
      {0s, ItalianFormats(), "00:00:00"},
      {9h + 5min + 7s, no_leading_zero, "9:05:07"},
      {9h + 5min + 7s, dotted, "09.05.07"},
      {0h + 1min, twelve_hour, "12:01:00 AM"},
      {11h + 59min + 59s, twelve_hour, "11:59:59 AM"},
      {12h, twelve_hour, "12:00:00 PM"},
      {15h + 4min + 4s, twelve_hour, "3:04:04 PM"},
      {15h + 4min + 4s, designator_first, "PM 03:04:04"},
      {0s, default_designators, "12:00:00 am"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Time(hh_mm_ss{c.time}, c.formats), c.text) << c.time.count() << " s";
  }
}

TEST(AppendDecimal, DigitsOnly) {
  std::string out;
  for (unsigned long long value : {0ull, 7ull, 1000ull, 18446744073709551615ull}) {
    AppendDecimal(out, value);
    out.push_back(' ');
  }
  EXPECT_EQ(out, "0 7 1000 18446744073709551615 ");
}

}  // namespace
}  // namespace velmorin::uptime
