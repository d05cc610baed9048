#include <windows.h>

#include <array>

#include "readings/readings.h"
#include "winapi/utf16.h"

namespace velmorin::readings {
namespace {

// The user's settings, overrides included; empty when the system gives none. One call for the
// usual short text, a second for a longer one once its length is known.
std::string Read(LCTYPE type) {
  std::wstring text(128, L'\0');
  int written =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text.data(), static_cast<int>(text.size()));
  if (written <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    const int needed = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, nullptr, 0);
    if (needed <= 0) return {};
    text.resize(static_cast<std::size_t>(needed));
    written = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text.data(), needed);
  }
  if (written <= 0) return {};
  text.resize(static_cast<std::size_t>(written - 1));  // the count includes the final NUL
  return winapi::ToUtf8(text);
}

template <std::size_t N>
std::array<std::string, N> ReadAll(const std::array<LCTYPE, N>& types) {
  std::array<std::string, N> texts;
  for (std::size_t i = 0; i < N; ++i) texts[i] = Read(types[i]);
  return texts;
}

// Windows numbers its day names from Monday; ours start on Sunday.
constexpr std::array<LCTYPE, 7> kShortDayNames = {
    LOCALE_SABBREVDAYNAME7, LOCALE_SABBREVDAYNAME1, LOCALE_SABBREVDAYNAME2, LOCALE_SABBREVDAYNAME3,
    LOCALE_SABBREVDAYNAME4, LOCALE_SABBREVDAYNAME5, LOCALE_SABBREVDAYNAME6};
constexpr std::array<LCTYPE, 7> kLongDayNames = {
    LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2, LOCALE_SDAYNAME3,
    LOCALE_SDAYNAME4, LOCALE_SDAYNAME5, LOCALE_SDAYNAME6};
constexpr std::array<LCTYPE, 12> kShortMonthNames = {
    LOCALE_SABBREVMONTHNAME1,  LOCALE_SABBREVMONTHNAME2,  LOCALE_SABBREVMONTHNAME3,
    LOCALE_SABBREVMONTHNAME4,  LOCALE_SABBREVMONTHNAME5,  LOCALE_SABBREVMONTHNAME6,
    LOCALE_SABBREVMONTHNAME7,  LOCALE_SABBREVMONTHNAME8,  LOCALE_SABBREVMONTHNAME9,
    LOCALE_SABBREVMONTHNAME10, LOCALE_SABBREVMONTHNAME11, LOCALE_SABBREVMONTHNAME12};
constexpr std::array<LCTYPE, 12> kLongMonthNames = {
    LOCALE_SMONTHNAME1, LOCALE_SMONTHNAME2,  LOCALE_SMONTHNAME3,  LOCALE_SMONTHNAME4,
    LOCALE_SMONTHNAME5, LOCALE_SMONTHNAME6,  LOCALE_SMONTHNAME7,  LOCALE_SMONTHNAME8,
    LOCALE_SMONTHNAME9, LOCALE_SMONTHNAME10, LOCALE_SMONTHNAME11, LOCALE_SMONTHNAME12};

}  // namespace

uptime::RegionalFormats ReadUserFormats() {
  uptime::RegionalFormats formats;
  formats.short_date = Read(LOCALE_SSHORTDATE);
  formats.date_separator = Read(LOCALE_SDATE);
  formats.time_separator = Read(LOCALE_STIME);
  formats.clock =
      Read(LOCALE_ITIME) == "0" ? uptime::HourClock::TwelveHour : uptime::HourClock::TwentyFourHour;
  formats.hour_digits = Read(LOCALE_ITLZERO) == "0" ? uptime::HourDigits::NoLeadingZero
                                                    : uptime::HourDigits::LeadingZero;
  formats.designator_place = Read(LOCALE_ITIMEMARKPOSN) == "0"
                                 ? uptime::DesignatorPlace::AfterTime
                                 : uptime::DesignatorPlace::BeforeTime;
  formats.am_designator = Read(LOCALE_S1159);
  formats.pm_designator = Read(LOCALE_S2359);
  formats.short_day_names = ReadAll(kShortDayNames);
  formats.long_day_names = ReadAll(kLongDayNames);
  formats.short_month_names = ReadAll(kShortMonthNames);
  formats.long_month_names = ReadAll(kLongMonthNames);
  return formats;
}

}  // namespace velmorin::readings
