#pragma once

#include <array>
#include <string>

namespace velmorin::uptime {

enum class HourClock { TwentyFourHour, TwelveHour };
enum class HourDigits { LeadingZero, NoLeadingZero };
enum class DesignatorPlace { AfterTime, BeforeTime };

// The user's regional settings for writing a date and a time, as the system gives them. Text is
// UTF-8; an empty text means the system gives none. Sunday is the first day name, January the first
// month name.
struct RegionalFormats {
  std::string short_date;      // letters d, m, y in either case; empty: "m/d/yy"
  std::string date_separator;  // written for each "/"; one character, else "/"
  std::string time_separator;  // written for each ":"; one character, else ":"
  HourClock clock = HourClock::TwentyFourHour;
  HourDigits hour_digits = HourDigits::LeadingZero;
  DesignatorPlace designator_place = DesignatorPlace::AfterTime;
  std::string am_designator;  // empty: "am"
  std::string pm_designator;  // empty: "pm"
  std::array<std::string, 7> short_day_names;
  std::array<std::string, 7> long_day_names;
  std::array<std::string, 12> short_month_names;
  std::array<std::string, 12> long_month_names;

  bool operator==(const RegionalFormats&) const = default;
};

// The settings as the formatter uses them: every empty text replaced by its default, and a
// separator that is not exactly one character replaced by its default. Day and month names that
// the system leaves empty fall back to the English names.
RegionalFormats WithDefaults(RegionalFormats formats);

}  // namespace velmorin::uptime
