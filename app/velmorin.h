#pragma once

#include "forms/backend.h"
#include "uptime/uptime_texts.h"

namespace velmorin {

// The program: names the stand-ins for the window's fonts, brings up the application, names it,
// creates the window as the main window and runs until that window is closed. The window's lines
// come from readings, whose regional formats are read again whenever the system announces changed
// settings. Returns the exit code: 0 after a normal end, 1 when start-up failed (the failure box
// has then been shown).
int Velmorin(forms::Backend& backend, uptime::Readings& readings);

}  // namespace velmorin
