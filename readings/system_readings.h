#pragma once

#include "uptime/regional_formats.h"

// Defined by each backend: the one reading that the shared code keeps between calls.
namespace velmorin::readings {

// The user's regional date and time settings as the system gives them now, without defaults.
uptime::RegionalFormats ReadUserFormats();

}  // namespace velmorin::readings
