#pragma once

#include <chrono>

#include "tests/uptime/test_formats.h"
#include "uptime/uptime_texts.h"

namespace velmorin::uptime::fixtures {

// A zone a whole number of minutes off UTC all year round.
class FixedOffsetZone final : public ZoneRules {
 public:
  explicit FixedOffsetZone(std::chrono::minutes offset) : offset_(offset) {}
  LocalInstant ToLocal(Instant instant) const override {
    return LocalInstant{instant.time_since_epoch() + offset_};
  }

 private:
  std::chrono::minutes offset_;
};

// Readings that stay as a test sets them. By default: 17 December 2024, 10:00:00.000 local time
// one hour ahead of UTC, 1 day 2 hours 3 minutes 4.005 seconds after the start, Italian formats;
// so the lines read " Acceso il :  16/12/2024  alle...:  07:56:55" and
// " Per : 1 giorni 2 ore 3 minuti 4 secondi".
class FixedReadings final : public Readings {
 public:
  std::chrono::milliseconds SinceStart() const override { return since_start; }
  Instant Now() const override { return now; }
  const ZoneRules& LocalZone() const override { return zone; }
  const RegionalFormats& UserFormats() const override { return formats; }
  void ReReadUserFormats() override { ++rereads; }

  std::chrono::milliseconds since_start{93'784'005};
  Instant now = std::chrono::sys_days{std::chrono::year{2024} / 12 / 17} + std::chrono::hours{9};
  FixedOffsetZone zone{std::chrono::hours{1}};
  RegionalFormats formats = ItalianFormats();
  int rereads = 0;
};

}  // namespace velmorin::uptime::fixtures
