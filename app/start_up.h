#pragma once

#include "forms/backend.h"
#include "uptime/uptime_texts.h"

namespace velmorin {

// The program's start on the system it is built for, before the toolkit starts, and the backend
// it then makes, which has the window's icon. On Linux the process gets the limits a window needs,
// or the program ends saying what is missing; fontconfig gets a configuration of the program's
// own where that draws every text the window will show from `readings`, and the toolkit's own
// texts (its error boxes') in the faces the system's gives them; and what the toolkit sets aside
// or fails at is worded in the program's one line.
forms::Backend& StartUp(const uptime::Readings& readings);

}  // namespace velmorin
