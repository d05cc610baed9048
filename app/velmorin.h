#pragma once

#include "forms/backend.h"

namespace velmorin {

// The program: brings up the application, names it, creates the window as the main window and
// runs until that window is closed. Returns the exit code: 0 after a normal end, 1 when start-up
// failed (the failure box has then been shown).
int Velmorin(forms::Platform& platform);

}  // namespace velmorin
