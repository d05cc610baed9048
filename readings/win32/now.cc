#include <windows.h>

#include "readings/readings.h"
#include "readings/win32/file_time.h"

namespace velmorin::readings {

// The precise variant follows the system clock to the microsecond instead of the last timer tick.
uptime::Instant Now() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return win32::FromFileTime(now);
}

}  // namespace velmorin::readings
