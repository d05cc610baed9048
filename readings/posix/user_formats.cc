#include "readings/posix/lc_time_mapping.h"
#include "readings/posix/lc_time_reader.h"
#include "readings/readings.h"

namespace velmorin::readings {
namespace {

uptime::RegionalFormats ReadUserFormats() {
  std::optional<posix::LcTime> items = posix::ReadLcTime("");
  // A locale the environment names but the system lacks leaves a C program in the POSIX locale.
  if (!items) items = posix::ReadLcTime("C");
  return uptime::WithDefaults(posix::MapLcTime(items.value_or(posix::LcTime{})));
}

uptime::RegionalFormats& Cached() {
  static uptime::RegionalFormats formats = ReadUserFormats();
  return formats;
}

}  // namespace

const uptime::RegionalFormats& UserFormats() { return Cached(); }

// Linux announces no change of LC_TIME to a running program; this serves whoever knows better.
void ReReadUserFormats() { Cached() = ReadUserFormats(); }

}  // namespace velmorin::readings
