#pragma once

#include <chrono>

#include "uptime/regional_formats.h"
#include "uptime/uptime_texts.h"

// The readings of this machine. One backend per system defines the four functions below;
// Present() serves them to the rest of the program.
namespace velmorin::readings {

// Milliseconds since the system started, including time spent suspended; 64 bits, never wraps.
std::chrono::milliseconds SinceStart();

// The present instant on the UTC time line.
uptime::Instant Now();

// The local time-zone rules as the system applies them (TZ on POSIX).
const uptime::ZoneRules& LocalZone();

// The user's regional date and time settings as the system gives them now, without defaults.
uptime::RegionalFormats ReadUserFormats();

// The machine's present readings, with the user's formats read on first use and kept until
// ReReadUserFormats: the start instant line is computed once per showing, and the settings change
// only when the system says so.
uptime::Readings& Present();

}  // namespace velmorin::readings
