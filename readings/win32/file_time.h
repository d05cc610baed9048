#pragma once

#include <windows.h>

#include <optional>

#include "uptime/uptime_texts.h"

// FILETIME counts 100-ns steps since 1 January 1601 UTC; SYSTEMTIME is a broken-down calendar
// reading. Both convert to and from the program's millisecond time types here.
namespace velmorin::readings::win32 {

uptime::Instant FromFileTime(FILETIME time);
// Empty for instants before 1601, which FILETIME cannot hold.
std::optional<FILETIME> ToFileTime(uptime::Instant instant);

uptime::LocalInstant FromLocalSystemTime(const SYSTEMTIME& time);

}  // namespace velmorin::readings::win32
