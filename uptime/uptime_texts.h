#pragma once

#include <chrono>
#include <string>

#include "uptime/regional_formats.h"

namespace velmorin::uptime {

// An instant on the UTC time line and a wall-clock reading, both to the millisecond.
using Instant = std::chrono::sys_time<std::chrono::milliseconds>;
using LocalInstant = std::chrono::local_time<std::chrono::milliseconds>;

// The local time-zone rules: the wall-clock time in force at an instant.
class ZoneRules {
 public:
  virtual ~ZoneRules() = default;
  virtual LocalInstant ToLocal(Instant instant) const = 0;
};

// " Per : 1 giorni 2 ore 3 minuti 4 secondi" for 93784005 ms since start; the milliseconds are
// dropped. A negative reading counts as 0.
std::string RunningTimeLine(std::chrono::milliseconds since_start);

// The instant at which the system started.
Instant StartInstant(std::chrono::milliseconds since_start, Instant now);

// " Acceso il :  17/12/2024  alle...:  09:00:00": the start instant written in local time, under
// the rules in force at that instant, in the user's regional formats (as WithDefaults gives them).
std::string StartInstantLine(std::chrono::milliseconds since_start, Instant now,
                             const ZoneRules& zone, const RegionalFormats& formats);

// Where the two lines' readings come from: the machine's present readings in the program, fixed
// ones in tests. Every call reads anew, except the regional formats, which stay as last read.
class Readings {
 public:
  virtual ~Readings() = default;
  virtual std::chrono::milliseconds SinceStart() const = 0;
  virtual Instant Now() const = 0;
  virtual const ZoneRules& LocalZone() const = 0;
  // The user's regional formats, defaults applied.
  virtual const RegionalFormats& UserFormats() const = 0;
  // The system announced changed settings: the next line uses them.
  virtual void ReReadUserFormats() = 0;
};

// The two lines for what `readings` give now.
std::string StartInstantLine(const Readings& readings);
std::string RunningTimeLine(const Readings& readings);

}  // namespace velmorin::uptime
