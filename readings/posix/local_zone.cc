#include <time.h>

#include <cerrno>
#include <system_error>

#include "readings/readings.h"

namespace velmorin::readings {
namespace {

// The C library's zone rules, so TZ and the system's zone file apply as for every other program.
class CLibraryZone final : public uptime::ZoneRules {
 public:
  uptime::LocalInstant ToLocal(uptime::Instant instant) const override {
    // Rounding down keeps an instant before 1970 in the second it belongs to.
    const std::time_t second =
        std::chrono::floor<std::chrono::seconds>(instant).time_since_epoch().count();
    // localtime_r need not look at TZ again; tzset makes a changed TZ count.
    tzset();
    std::tm local{};
    if (localtime_r(&second, &local) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "localtime_r");
    }
    return uptime::LocalInstant{instant.time_since_epoch() + std::chrono::seconds{local.tm_gmtoff}};
  }
};

}  // namespace

const uptime::ZoneRules& LocalZone() {
  static const CLibraryZone zone;
  return zone;
}

}  // namespace velmorin::readings
