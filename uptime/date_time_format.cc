#include "uptime/date_time_format.h"

#include <charconv>
#include <cstddef>
#include <string_view>

namespace velmorin::uptime {
namespace {

void AppendTwoDigits(std::string& out, unsigned value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// Length of the run of `letter` (either case) starting at `start`.
std::size_t RunLength(std::string_view format, std::size_t start, char letter) {
  std::size_t end = start;
  while (end < format.size() && (format[end] | 0x20) == letter) ++end;
  return end - start;
}

void AppendYear(std::string& out, int year, std::size_t letters) {
  const bool negative = year < 0;
  const unsigned magnitude = negative ? static_cast<unsigned>(-year) : static_cast<unsigned>(year);
  if (letters <= 2) {
    AppendTwoDigits(out, magnitude % 100);
    return;
  }
  if (negative) out.push_back('-');
  if (magnitude < 1000) out.push_back('0');
  if (magnitude < 100) out.push_back('0');
  if (magnitude < 10) out.push_back('0');
  AppendDecimal(out, magnitude);
}

}  // namespace

void AppendDecimal(std::string& out, unsigned long long value) {
  char digits[20];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// Runs of a letter longer than the longest form take that longest form, so "ddddd" is the long
// day name; an unterminated quote copies the rest of the format.
void AppendDate(std::string& out, std::chrono::year_month_day date,
                const RegionalFormats& formats) {
  const std::string_view format = formats.short_date;
  const unsigned day = static_cast<unsigned>(date.day());
  const unsigned month = static_cast<unsigned>(date.month());
  const bool named_month = date.month().ok();
  const auto weekday = std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding();

  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = format.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? format.size() : close;
      out.append(format.substr(i + 1, end - i - 1));
      i = end == format.size() ? end : end + 1;
      continue;
    }
    const char letter = static_cast<char>(c | 0x20);
    if (letter == 'd' || letter == 'm' || letter == 'y') {
      const std::size_t run = RunLength(format, i, letter);
      i += run;
      if (letter == 'y') {
        AppendYear(out, static_cast<int>(date.year()), run);
      } else if (letter == 'd') {
        if (run == 1) AppendDecimal(out, day);
        if (run == 2) AppendTwoDigits(out, day);
        if (run == 3) out.append(formats.short_day_names[weekday]);
        if (run >= 4) out.append(formats.long_day_names[weekday]);
      } else {
        if (run == 1) AppendDecimal(out, month);
        if (run == 2) AppendTwoDigits(out, month);
        if (run == 3 && named_month) out.append(formats.short_month_names[month - 1]);
        if (run >= 4 && named_month) out.append(formats.long_month_names[month - 1]);
      }
      continue;
    }
    if (c == '/') {
      out.append(formats.date_separator);
    } else if (c == ':') {
      out.append(formats.time_separator);
    } else {
      out.push_back(c);
    }
    ++i;
  }
}

void AppendTime(std::string& out, std::chrono::hh_mm_ss<std::chrono::seconds> time,
                const RegionalFormats& formats) {
  const auto hour = static_cast<unsigned>(time.hours().count() % 24);
  const bool twelve_hour = formats.clock == HourClock::TwelveHour;
  const std::string& designator = hour < 12 ? formats.am_designator : formats.pm_designator;
  const bool before = twelve_hour && formats.designator_place == DesignatorPlace::BeforeTime;
  const bool after = twelve_hour && formats.designator_place == DesignatorPlace::AfterTime;

  if (before) {
    out.append(designator);
    out.push_back(' ');
  }
  const unsigned shown_hour = twelve_hour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
  if (formats.hour_digits == HourDigits::LeadingZero) {
    AppendTwoDigits(out, shown_hour);
  } else {
    AppendDecimal(out, shown_hour);
  }
  out.append(formats.time_separator);
  AppendTwoDigits(out, static_cast<unsigned>(time.minutes().count()));
  out.append(formats.time_separator);
  AppendTwoDigits(out, static_cast<unsigned>(time.seconds().count()));
  if (after) {
    out.push_back(' ');
    out.append(designator);
  }
}

}  // namespace velmorin::uptime
