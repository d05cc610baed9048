#include "uptime/regional_formats.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmorin::uptime {
namespace {

TEST(WithDefaults, FillsWhatTheSystemLeavesEmpty) {
  const RegionalFormats formats = WithDefaults({});
  EXPECT_EQ(formats.short_date, "m/d/yy");
  EXPECT_EQ(formats.date_separator, "/");
  EXPECT_EQ(formats.time_separator, ":");
  EXPECT_EQ(formats.am_designator, "am");
  EXPECT_EQ(formats.pm_designator, "pm");
  EXPECT_EQ(formats.short_day_names[0], "Sun");
  EXPECT_EQ(formats.long_day_names[6], "Saturday");
  EXPECT_EQ(formats.short_month_names[0], "Jan");
  EXPECT_EQ(formats.long_month_names[11], "December");
}

TEST(WithDefaults, KeepsWhatTheSystemGives) {
  RegionalFormats given;
  given.short_date = "yyyy-mm-dd";
  given.am_designator = "午前";
  given.long_month_names[2] = "marzo";
  const RegionalFormats formats = WithDefaults(given);
  EXPECT_EQ(formats.short_date, "yyyy-mm-dd");
  EXPECT_EQ(formats.am_designator, "午前");
  EXPECT_EQ(formats.long_month_names[2], "marzo");
  EXPECT_EQ(formats.long_month_names[3], "April");
}

TEST(WithDefaults, ASeparatorMustBeExactlyOneCharacter) {
  struct Case {
    const char* given;
    const char* kept;
  };
  const std::vector<Case> cases = {
      {".", "."},
      {"-", "-"},
      {"·", "·"},
      {"年", "年"},
      {"😀", "😀"},
      {"", "/"},
      {"..", "/"},
      {". ", "/"},
      {"\xff", "/"},
      {"\xc3", "/"},
      {"\xc3(", "/"},
      {"\xc0\xae", "/"},
      {"\xf8\x88\x80\x80\x80", "/"},
  };
  for (const Case& c : cases) {
    RegionalFormats given;
    given.date_separator = c.given;
    given.time_separator = c.given;
    const RegionalFormats formats = WithDefaults(given);
    EXPECT_EQ(formats.date_separator, c.kept) << c.given;
    EXPECT_EQ(formats.time_separator, std::string(c.kept) == "/" ? ":" : c.kept) << c.given;
  }
}

}  // namespace
}  // namespace velmorin::uptime
