#include <optional>

#include "readings/readings.h"

namespace velmorin::readings {
namespace {

class PresentReadings final : public uptime::Readings {
 public:
  std::chrono::milliseconds SinceStart() const override { return readings::SinceStart(); }
  uptime::Instant Now() const override { return readings::Now(); }
  const uptime::ZoneRules& LocalZone() const override { return readings::LocalZone(); }
  const uptime::RegionalFormats& UserFormats() const override {
    if (!formats_) formats_ = uptime::WithDefaults(ReadUserFormats());
    return *formats_;
  }
  void ReReadUserFormats() override { formats_ = uptime::WithDefaults(ReadUserFormats()); }

 private:
  mutable std::optional<uptime::RegionalFormats> formats_;
};

}  // namespace

uptime::Readings& Present() {
  static PresentReadings readings;
  return readings;
}

}  // namespace velmorin::readings
