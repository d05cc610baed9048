#pragma once

#include <string>
#include <string_view>

#include "forms/backend.h"

namespace velmorin {

// The face that the window's font `family`, Windows' "MS Sans Serif" or "Arial", is drawn in
// where the system lacks it: a face that the Debian package depends on, so that the window looks
// the same, and has the same size, whatever else a system has installed. Empty for a family the
// window does not use.
std::string_view ShippedFace(std::string_view family);

// Tells the backend those faces.
void SubstituteMissingFonts(forms::Screen& screen);

// A text the program shows, in the font it is drawn in.
struct ShownText {
  forms::TFont font;
  std::string text;
};

}  // namespace velmorin
