#pragma once

#include <chrono>
#include <string>

#include "uptime/regional_formats.h"
#include "uptime/uptime_texts.h"

// The present readings of this machine. One backend per system implements the functions below;
// everything else of the program reaches the clocks and the regional settings only through them.
namespace velmorin::readings {

// Milliseconds since the system started, including time spent suspended; 64 bits, never wraps.
std::chrono::milliseconds SinceStart();

// The present instant on the UTC time line.
uptime::Instant Now();

// The local time-zone rules as the system applies them (TZ on POSIX).
const uptime::ZoneRules& LocalZone();

// The user's regional date and time settings, read on first use, defaults applied.
const uptime::RegionalFormats& UserFormats();

// Reads the user's regional settings again; the next line computed uses them.
void ReReadUserFormats();

// The two lines for the present readings.
std::string StartInstantLine();
std::string RunningTimeLine();

}  // namespace velmorin::readings
