#pragma once

#include "forms/backend.h"
#include "uptime/uptime_texts.h"

namespace velmorin {

// The program, until its window is closed. The lines come from readings, whose regional formats
// are read again when the system announces changed settings. The exit code: 0, or 1 after a
// failed start, its box shown.
int Velmorin(forms::Backend& backend, uptime::Readings& readings);

}  // namespace velmorin
