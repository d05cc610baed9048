#include <windows.h>

#include "readings/readings.h"
#include "readings/win32/file_time.h"
#include "winapi/newer_calls.h"

namespace velmorin::readings {

// Where the system has it, the precise variant follows the system clock to the microsecond
// instead of the last timer tick.
uptime::Instant Now() { return win32::FromFileTime(winapi::SystemTimeAsFileTime()); }

}  // namespace velmorin::readings
