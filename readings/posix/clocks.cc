#include "readings/posix/clocks.h"

#include <cerrno>
#include <system_error>

#include "readings/readings.h"

namespace velmorin::readings {
namespace posix {

std::chrono::milliseconds ReadClock(clockid_t clock, const char* call) {
  timespec reading{};
  if (clock_gettime(clock, &reading) != 0) {
    throw std::system_error(errno, std::generic_category(), call);
  }
  // tv_nsec is never negative, so this rounds down also before 1970.
  return std::chrono::seconds{reading.tv_sec} +
         std::chrono::milliseconds{reading.tv_nsec / 1'000'000};
}

}  // namespace posix

// CLOCK_BOOTTIME goes on counting while the machine is suspended, as the running time should.
std::chrono::milliseconds SinceStart() {
  return posix::ReadClock(CLOCK_BOOTTIME, "clock_gettime(CLOCK_BOOTTIME)");
}

uptime::Instant Now() {
  return uptime::Instant{posix::ReadClock(CLOCK_REALTIME, "clock_gettime(CLOCK_REALTIME)")};
}

}  // namespace velmorin::readings
