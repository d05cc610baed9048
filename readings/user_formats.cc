#include "readings/readings.h"
#include "readings/system_readings.h"

namespace velmorin::readings {
namespace {

// Read once: the start instant line is computed once per showing, and the settings change only
// when the system says so.
uptime::RegionalFormats& Cached() {
  static uptime::RegionalFormats formats = uptime::WithDefaults(ReadUserFormats());
  return formats;
}

}  // namespace

const uptime::RegionalFormats& UserFormats() { return Cached(); }

void ReReadUserFormats() { Cached() = uptime::WithDefaults(ReadUserFormats()); }

}  // namespace velmorin::readings
