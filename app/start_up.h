#pragma once

#include "forms/backend.h"

namespace velmorin {

// The program's start on the system it is built for, before the toolkit starts, and the backend
// it then makes. On Linux: the process gets the limits a window needs or the program ends saying
// what is missing, the scale settings Qt cannot use are dropped, and the toolkit's failures are
// worded in the program's one line; the backend has the window's icon.
forms::Backend& StartUp();

}  // namespace velmorin
