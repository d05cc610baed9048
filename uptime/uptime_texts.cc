#include "uptime/uptime_texts.h"

#include <algorithm>

#include "uptime/date_time_format.h"

namespace velmorin::uptime {

using std::chrono::milliseconds;

std::string RunningTimeLine(milliseconds since_start) {
  const auto total = static_cast<unsigned long long>(
      std::chrono::floor<std::chrono::seconds>(std::max(since_start, milliseconds::zero()))
          .count());
  std::string line;
  line.reserve(64);
  line.append(" Per : ");
  AppendDecimal(line, total / 86400);
  line.append(" giorni ");
  AppendDecimal(line, total % 86400 / 3600);
  line.append(" ore ");
  AppendDecimal(line, total % 3600 / 60);
  line.append(" minuti ");
  AppendDecimal(line, total % 60);
  line.append(" secondi");
  return line;
}

Instant StartInstant(milliseconds since_start, Instant now) {
  return now - std::max(since_start, milliseconds::zero());
}

std::string StartInstantLine(milliseconds since_start, Instant now, const ZoneRules& zone,
                             const RegionalFormats& formats) {
  const LocalInstant local = zone.ToLocal(StartInstant(since_start, now));
  const auto day = std::chrono::floor<std::chrono::days>(local);
  const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(local - day)};

  std::string line;
  line.reserve(64);
  line.append(" Acceso il :  ");
  AppendDate(line, std::chrono::year_month_day{day}, formats);
  line.append("  alle...:  ");
  AppendTime(line, time, formats);
  return line;
}

std::string StartInstantLine(const Readings& readings) {
  return StartInstantLine(readings.SinceStart(), readings.Now(), readings.LocalZone(),
                          readings.UserFormats());
}

std::string RunningTimeLine(const Readings& readings) {
  return RunningTimeLine(readings.SinceStart());
}

}  // namespace velmorin::uptime
