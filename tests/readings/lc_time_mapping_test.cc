#include "readings/posix/lc_time_mapping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "uptime/date_time_format.h"

namespace velmorin::readings::posix {
namespace {

using namespace std::chrono;
using uptime::DesignatorPlace;
using uptime::HourClock;
using uptime::HourDigits;
using uptime::RegionalFormats;

std::string ShortDate(const std::string& d_fmt) {
  LcTime items;
  items.d_fmt = d_fmt;
  return MapLcTime(items).short_date;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(LcTimeMapping, DateConversionsBecomeFormatLetters) {
  struct Case {
    std::string d_fmt;
    std::string short_date;
  };
  const std::vector<Case> cases = {
      {"%d/%m/%Y", "dd/mm/yyyy"},
      {"%d.%m.%Y", "dd.mm.yyyy"},
      {"%m/%d/%Y", "mm/dd/yyyy"},
      {"%Y年%m月%d日", "yyyy年mm月dd日"},
      {"%e/%-d/%-m/%y", "d/d/m/yy"},
      {"%a %A %b %h %B", "ddd dddd mmm mmm mmmm"},
      {"%D", "mm/dd/yy"},
      {"%F", "yyyy-mm-dd"},
      // Padding flags as glibc reads them; widths, case flags and E/O modifiers change nothing.
      {"%_d %0e %-e %_m %0m", "d dd d m mm"},
      {"%10d %010e %-3m %99999999999999999999999Y", "dd dd m yyyy"},
      {"%Od %Oe %Om %Ey %EY %Oy", "dd d mm yy yyyy yy"},
      {"%^a %#A %^b %#B %+Y", "ddd dddd mmm mmmm yyyy"},
      // Fields of one letter in a row are kept apart.
      {"%d%e", "dd''d"},
      {"%y%Y", "yy''yyyy"},
      {"%m%b%B", "mm''mmm''mmmm"},
      {"%a%d", "ddd''dd"},
      {"%d%m%y", "ddmmyy"},
      // What cannot be written is left out whole.
      {"%d/%j/%Y", "dd//yyyy"},
      {"%d %C %g %G %u %U %V %w %W %s %z %Z", "dd           "},
      {"%d %H:%M", "dd' :'"},
      {"%d%x%c%T%r%R", "dd"},
      {"%d%", "dd"},
      {"%d%-_0^#12E", "dd"},
      {"%Q%d", "dd"},
      {"", ""},
      {"%", ""},
      {"%j", ""},
      {"%%", "%"},
      {"%n%t%d", "  dd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortDate(c.d_fmt), c.short_date) << "D_FMT \"" << c.d_fmt << "\"";
  }
}

TEST(LcTimeMapping, LiteralTextIsQuotedWhereTheWriterWouldReadIt) {
  struct Case {
    std::string d_fmt;
    std::string short_date;
  };
  const std::vector<Case> cases = {
      {"%e de %B de %Y", "d' de 'mmmm' de 'yyyy"},
      {"%d:%m", "dd':'mm"},
      {"%%d", "'%d'"},
      {"%Y. %m. %d.", "yyyy. mm. dd."},
      {"l'%d", "'l'\"'\"dd"},
      {"%d\"x\"", "dd'\"x\"'"},
      {"''%d", "\"''\"dd"},
      {"'\"", "\"'\"'\"'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortDate(c.d_fmt), c.short_date) << "D_FMT \"" << c.d_fmt << "\"";
  }
}

// Whatever literal text D_FMT holds, the writer gives it back unchanged.
TEST(LcTimeMapping, WriterCopiesLiteralTextUnchanged) {
  const std::vector<std::string> texts = {
      "Day, Month, Year: dmy DMY",
      "it's \"quoted\" 'twice''",
      "\"",
      "'",
      "a/b:c",
      "日 月 年 — ÿ",
      "%",  // from "%%"
  };
  const year_month_day date = 2024y / December / 17;
  for (const std::string& text : texts) {
    LcTime items;
    items.d_fmt = text == "%" ? "%%" : text;
    const RegionalFormats formats = uptime::WithDefaults(MapLcTime(items));
    std::string written;
    uptime::AppendDate(written, date, formats);
    EXPECT_EQ(written, text) << "through the format \"" << formats.short_date << "\"";
  }
}

TEST(LcTimeMapping, DateWithNamesWritesAsTheCLibraryWould) {
  LcTime items;
  items.d_fmt = "%A %e %B %Y (%a %d %b %y)";
  items.abday = {"dom", "lun", "mar", "mer", "gio", "ven", "sab"};
  items.day = {"domenica", "lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato"};
  items.abmon = {"gen", "feb", "mar", "apr", "mag", "giu",
                 "lug", "ago", "set", "ott", "nov", "dic"};
  items.mon = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
               "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
  std::string written;
  uptime::AppendDate(written, 2024y / December / 3, uptime::WithDefaults(MapLcTime(items)));
  EXPECT_EQ(written, "martedì 3 dicembre 2024 (mar 03 dic 24)");
}

TEST(LcTimeMapping, WriterKeepsFieldsInARowApart) {
  LcTime items;
  items.d_fmt = "%d%e%y%Y%m%-m%b%B";
  std::string written;
  uptime::AppendDate(written, 2024y / March / 3, uptime::WithDefaults(MapLcTime(items)));
  EXPECT_EQ(written, "033242024033MarMarch");
}

TEST(LcTimeMapping, EmptyItemsGiveTheDefaults) {
  const RegionalFormats formats = uptime::WithDefaults(MapLcTime(LcTime{}));
  EXPECT_EQ(formats.short_date, "m/d/yy");
  EXPECT_EQ(formats.date_separator, "/");
  EXPECT_EQ(formats.time_separator, ":");
  EXPECT_EQ(formats.clock, HourClock::TwentyFourHour);
  EXPECT_EQ(formats.hour_digits, HourDigits::LeadingZero);
  EXPECT_EQ(formats.am_designator, "am");
  EXPECT_EQ(formats.pm_designator, "pm");
  EXPECT_EQ(formats.long_day_names[0], "Sunday");
  EXPECT_EQ(formats.short_month_names[11], "Dec");
}

TEST(LcTimeMapping, TimeFormatGivesClockDigitsDesignatorAndSeparator) {
  struct Case {
    std::string t_fmt;
    std::string t_fmt_ampm;
    HourClock clock;
    HourDigits digits;
    DesignatorPlace place;
    std::string separator;  // after WithDefaults
  };
  constexpr auto k24 = HourClock::TwentyFourHour;
  constexpr auto k12 = HourClock::TwelveHour;
  constexpr auto kZero = HourDigits::LeadingZero;
  constexpr auto kNoZero = HourDigits::NoLeadingZero;
  constexpr auto kAfter = DesignatorPlace::AfterTime;
  constexpr auto kBefore = DesignatorPlace::BeforeTime;
  const std::vector<Case> cases = {
      {"", "", k24, kZero, kAfter, ":"},
      {"%H:%M:%S", "", k24, kZero, kAfter, ":"},
      {"%T", "", k24, kZero, kAfter, ":"},
      {"%H.%M.%S", "", k24, kZero, kAfter, "."},
      {"%k:%M:%S", "", k24, kNoZero, kAfter, ":"},
      {"%I:%M:%S %p", "", k12, kZero, kAfter, ":"},
      {"%l:%M:%S %P", "", k12, kNoZero, kAfter, ":"},
      {"%p %I:%M:%S", "", k12, kZero, kBefore, ":"},
      {"%r", "%I:%M:%S %p", k12, kZero, kAfter, ":"},
      {"%r", "%p%l.%M.%S", k12, kNoZero, kBefore, "."},
      // An empty T_FMT_AMPM is read as the C library reads it.
      {"%r", "", k12, kZero, kAfter, ":"},
      // The separator must be one and the same between hour, minute and second.
      {"%H時%M分%S秒", "", k24, kZero, kAfter, ":"},
      {"%p%I時%M分%S秒", "", k12, kZero, kBefore, ":"},
      {"%H.%M:%S", "", k24, kZero, kAfter, ":"},
      {"%H::%M::%S", "", k24, kZero, kAfter, ":"},
      {"%H%M%S", "", k24, kZero, kAfter, ":"},
      {"%H・%M・%S", "", k24, kZero, kAfter, "・"},
      {"%H%%%M%%%S", "", k24, kZero, kAfter, "%"},
      {"%H%n%M%t%S", "", k24, kZero, kAfter, " "},
      {"%H%j.%M.%S", "", k24, kZero, kAfter, ":"},
      // Without seconds the text between hour and minute decides.
      {"%H.%M", "", k24, kZero, kAfter, "."},
      {"%R", "", k24, kZero, kAfter, ":"},
      {"%H.%M %p %S", "", k24, kZero, kAfter, ":"},
      // Flags and modifiers on the hour.
      {"%-H:%M:%S", "", k24, kNoZero, kAfter, ":"},
      {"%_H:%M:%S", "", k24, kNoZero, kAfter, ":"},
      {"%0k:%M:%S", "", k24, kZero, kAfter, ":"},
      {"%-I:%M:%S %p", "", k12, kNoZero, kAfter, ":"},
      {"%0l:%M:%S %p", "", k12, kZero, kAfter, ":"},
      {"%OH:%OM:%OS", "", k24, kZero, kAfter, ":"},
      {"%5I:%M:%S", "", k12, kZero, kAfter, ":"},
      // The first hour decides.
      {"%k %I", "", k24, kNoZero, kAfter, ":"},
      {"%M:%S %H", "", k24, kZero, kAfter, ":"},
      // Nothing to go on: the defaults.
      {"%X", "", k24, kZero, kAfter, ":"},
      {"%Ec", "", k24, kZero, kAfter, ":"},
      {"%", "", k24, kZero, kAfter, ":"},
      {"%I:%M:%S%", "", k12, kZero, kAfter, ":"},
      // T_FMT_AMPM expands once, so not inside itself.
      {"%r", "%r", k24, kZero, kAfter, ":"},
      {"%r%r", "%r %l.%M.%S", k12, kNoZero, kAfter, "."},
      {"%r", "%r %l.%M.%S", k12, kNoZero, kAfter, "."},
      {"%r", "%T", k24, kZero, kAfter, ":"},
  };
  for (const Case& c : cases) {
    LcTime items;
    items.t_fmt = c.t_fmt;
    items.t_fmt_ampm = c.t_fmt_ampm;
    const RegionalFormats formats = uptime::WithDefaults(MapLcTime(items));
    const std::string where = "T_FMT \"" + c.t_fmt + "\", T_FMT_AMPM \"" + c.t_fmt_ampm + "\"";
    EXPECT_EQ(formats.clock, c.clock) << where;
    EXPECT_EQ(formats.hour_digits, c.digits) << where;
    EXPECT_EQ(formats.designator_place, c.place) << where;
    EXPECT_EQ(formats.time_separator, c.separator) << where;
  }
}

TEST(LcTimeMapping, LowerCaseDesignatorLowersOnlyAscii) {
  LcTime items;
  items.t_fmt = "%I:%M:%S %P";
  items.am_str = "AM";
  items.pm_str = "P.M. 午後";
  RegionalFormats formats = MapLcTime(items);
  EXPECT_EQ(formats.am_designator, "am");
  EXPECT_EQ(formats.pm_designator, "p.m. 午後");

  items.t_fmt = "%I:%M:%S %p";
  formats = MapLcTime(items);
  EXPECT_EQ(formats.am_designator, "AM");
  EXPECT_EQ(formats.pm_designator, "P.M. 午後");
}

TEST(LcTimeMapping, NamesKeepTheirPlaces) {
  LcTime items;
  for (int i = 0; i < 7; ++i) {
    items.abday[static_cast<std::size_t>(i)] = "ab" + std::to_string(i);
    items.day[static_cast<std::size_t>(i)] = "day" + std::to_string(i);
  }
  for (int i = 0; i < 12; ++i) {
    items.abmon[static_cast<std::size_t>(i)] = "abmon" + std::to_string(i);
    items.mon[static_cast<std::size_t>(i)] = "mon" + std::to_string(i);
  }
  const RegionalFormats formats = MapLcTime(items);
  EXPECT_EQ(formats.short_day_names, items.abday);
  EXPECT_EQ(formats.long_day_names, items.day);
  EXPECT_EQ(formats.short_month_names, items.abmon);
  EXPECT_EQ(formats.long_month_names, items.mon);
}

TEST(LcTimeMapping, LongAndBrokenFormats) {
  EXPECT_EQ(ShortDate(std::string(100001, '%')), std::string(50000, '%'));
  EXPECT_EQ(ShortDate(Repeated("%d", 5000)), Repeated("dd''", 4999) + "dd");
  EXPECT_EQ(ShortDate(std::string("%d\0%m", 5)), std::string("dd\0mm", 5));
  EXPECT_EQ(ShortDate(std::string("%\0%d", 4)), "dd");
  EXPECT_EQ(ShortDate("\xff%d\xc3"),
            "\xff"
            "dd\xc3");

  LcTime items;
  items.t_fmt = Repeated("%r", 10000);
  items.t_fmt_ampm = Repeated("%r%T", 10000);
  const RegionalFormats formats = uptime::WithDefaults(MapLcTime(items));
  EXPECT_EQ(formats.clock, HourClock::TwentyFourHour);
  EXPECT_EQ(formats.time_separator, ":");
}

}  // namespace
}  // namespace velmorin::readings::posix
