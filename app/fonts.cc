#include "app/fonts.h"

namespace velmorin {

void SubstituteMissingFonts(forms::Screen& screen) {
  // Proportional, and 13 pixels high at 11 like the original, so the window keeps the size it was
  // laid out at (Liberation Sans is 12 high and would shrink it); package fonts-dejavu-core.
  screen.SubstituteFont("MS Sans Serif", "DejaVu Sans");
  // Metric-compatible: every text as wide as in Arial; package fonts-liberation.
  screen.SubstituteFont("Arial", "Liberation Sans");
}

}  // namespace velmorin
