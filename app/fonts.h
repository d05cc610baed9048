#pragma once

#include "forms/backend.h"

namespace velmorin {

// Tells the backend the faces that the window's fonts, Windows' "MS Sans Serif" and "Arial", are
// drawn in where the system lacks them: faces that the Debian package depends on, so that the
// window looks the same, and has the same size, whatever else a system has installed.
void SubstituteMissingFonts(forms::Screen& screen);

}  // namespace velmorin
