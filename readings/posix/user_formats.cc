#include "readings/posix/lc_time_mapping.h"
#include "readings/posix/lc_time_reader.h"
#include "readings/readings.h"

namespace velmorin::readings {

uptime::RegionalFormats ReadUserFormats() {
  std::optional<posix::LcTime> items = posix::ReadLcTime("");
  // A locale the environment names but the system lacks leaves a C program in the POSIX locale.
  if (!items) items = posix::ReadLcTime("C");
  return posix::MapLcTime(items.value_or(posix::LcTime{}));
}

}  // namespace velmorin::readings
