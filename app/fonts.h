#pragma once

#include <string>
#include <string_view>

#include "forms/backend.h"

namespace velmorin {

struct ShippedFace {
  const char* family;
  const char* face;
};

// The faces that the window's fonts, Windows' "MS Sans Serif" and "Arial", are drawn in where the
// system lacks them: faces that the Debian package depends on, so that the window looks the same,
// and has the same size, whatever else a system has installed.
inline constexpr ShippedFace kShippedFaces[] = {
    // Proportional, and 13 pixels high at 11 like the original, so the window keeps the size it
    // was laid out at (Liberation Sans is 12 high and would shrink it); package fonts-dejavu-core.
    {"MS Sans Serif", "DejaVu Sans"},
    // Metric-compatible: every text as wide as in Arial; package fonts-liberation.
    {"Arial", "Liberation Sans"},
};

// The face that the window's font `family` is drawn in; empty for a family the window does not use.
constexpr std::string_view ShippedFaceOf(std::string_view family) {
  for (const ShippedFace& shipped : kShippedFaces) {
    if (std::string_view(shipped.family) == family) return shipped.face;
  }
  return {};
}

// Tells the backend those faces.
void SubstituteMissingFonts(forms::Screen& screen);

// A text the program shows, in the font it is drawn in.
struct ShownText {
  forms::TFont font;
  std::string text;
};

}  // namespace velmorin
