#pragma once

#include <string>

#include "uptime/regional_formats.h"

namespace velmorin::uptime::fixtures {

// Italian settings: day first, 24-hour clock with a leading zero.
inline RegionalFormats ItalianFormats() {
  RegionalFormats formats;
  formats.short_date = "dd/MM/yyyy";
  formats.date_separator = "/";
  formats.time_separator = ":";
  formats.short_day_names = {"dom", "lun", "mar", "mer", "gio", "ven", "sab"};
  formats.long_day_names = {"domenica", "lunedì",  "martedì", "mercoledì",
                            "giovedì",  "venerdì", "sabato"};
  formats.short_month_names = {"gen", "feb", "mar", "apr", "mag", "giu",
                               "lug", "ago", "set", "ott", "nov", "dic"};
  formats.long_month_names = {"gennaio",   "febbraio", "marzo",    "aprile",
                              "maggio",    "giugno",   "luglio",   "agosto",
                              "settembre", "ottobre",  "novembre", "dicembre"};
  return WithDefaults(formats);
}

// United States settings: month first, 12-hour clock without a leading zero, "PM" after the time.
inline RegionalFormats UsFormats() {
  RegionalFormats formats;
  formats.short_date = "M/d/yyyy";
  formats.clock = HourClock::TwelveHour;
  formats.hour_digits = HourDigits::NoLeadingZero;
  formats.am_designator = "AM";
  formats.pm_designator = "PM";
  return WithDefaults(formats);
}

}  // namespace velmorin::uptime::fixtures
