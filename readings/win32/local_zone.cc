#include <windows.h>

#include "readings/readings.h"
#include "readings/win32/file_time.h"

namespace velmorin::readings {
namespace {

// The zone's rules for one year, as Windows keeps them: a zone's daylight-saving dates and offsets
// change from year to year, and the start instant may lie in an earlier year than now.
TIME_ZONE_INFORMATION RulesForYear(USHORT year) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  TIME_ZONE_INFORMATION rules{};
  GetDynamicTimeZoneInformation(&zone);
  // With "adjust for daylight saving time automatically" switched off the year tables must not
  // bring it back: the zone's present information then already leaves it out.
  if (zone.DynamicDaylightTimeDisabled || !GetTimeZoneInformationForYear(year, &zone, &rules)) {
    GetTimeZoneInformation(&rules);
  }
  return rules;
}

std::optional<SYSTEMTIME> ToLocalSystemTime(const SYSTEMTIME& utc, USHORT rules_year) {
  const TIME_ZONE_INFORMATION rules = RulesForYear(rules_year);
  SYSTEMTIME local;
  if (!SystemTimeToTzSpecificLocalTime(&rules, &utc, &local)) return std::nullopt;
  return local;
}

class WindowsZone final : public uptime::ZoneRules {
 public:
  uptime::LocalInstant ToLocal(uptime::Instant instant) const override {
    const uptime::LocalInstant unconverted{instant.time_since_epoch()};
    const std::optional<FILETIME> file_time = win32::ToFileTime(instant);
    SYSTEMTIME utc;
    if (!file_time || !FileTimeToSystemTime(&*file_time, &utc)) return unconverted;
    std::optional<SYSTEMTIME> local = ToLocalSystemTime(utc, utc.wYear);
    // Around New Year the local date may already be in the next year, or still in the last one,
    // whose rules are then the ones in force.
    if (local && local->wYear != utc.wYear) local = ToLocalSystemTime(utc, local->wYear);
    return local ? win32::FromLocalSystemTime(*local) : unconverted;
  }
};

}  // namespace

const uptime::ZoneRules& LocalZone() {
  static const WindowsZone zone;
  return zone;
}

}  // namespace velmorin::readings
