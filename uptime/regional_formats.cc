#include "uptime/regional_formats.h"

#include <cstddef>
#include <string_view>

namespace velmorin::uptime {
namespace {

constexpr std::array<std::string_view, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed",
                                                        "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kShortMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kLongMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// True when `text` is exactly one well-formed UTF-8 encoded code point.
bool IsOneCharacter(std::string_view text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return false;
  }
  if (text.size() != length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

void DefaultIfEmpty(std::string& text, std::string_view fallback) {
  if (text.empty()) text = fallback;
}

template <std::size_t N>
void DefaultNames(std::array<std::string, N>& names,
                  const std::array<std::string_view, N>& fallback) {
  for (std::size_t i = 0; i < N; ++i) DefaultIfEmpty(names[i], fallback[i]);
}

}  // namespace

RegionalFormats WithDefaults(RegionalFormats formats) {
  DefaultIfEmpty(formats.short_date, "m/d/yy");
  if (!IsOneCharacter(formats.date_separator)) formats.date_separator = "/";
  if (!IsOneCharacter(formats.time_separator)) formats.time_separator = ":";
  DefaultIfEmpty(formats.am_designator, "am");
  DefaultIfEmpty(formats.pm_designator, "pm");
  DefaultNames(formats.short_day_names, kShortDays);
  DefaultNames(formats.long_day_names, kLongDays);
  DefaultNames(formats.short_month_names, kShortMonths);
  DefaultNames(formats.long_month_names, kLongMonths);
  return formats;
}

}  // namespace velmorin::uptime
