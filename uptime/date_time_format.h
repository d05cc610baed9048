#pragma once

#include <chrono>
#include <string>

#include "uptime/regional_formats.h"

namespace velmorin::uptime {

// Appends the date in the short date format of `formats`. The formats are used as they come: an
// empty text writes nothing, so pass them through WithDefaults first.
void AppendDate(std::string& out, std::chrono::year_month_day date, const RegionalFormats& formats);

// Appends the time of day, whole seconds, in the regional long time form of `formats`.
void AppendTime(std::string& out, std::chrono::hh_mm_ss<std::chrono::seconds> time,
                const RegionalFormats& formats);

// Appends `value` in decimal: digits only, no leading zeros, no grouping, whatever the locale.
void AppendDecimal(std::string& out, unsigned long long value);

}  // namespace velmorin::uptime
