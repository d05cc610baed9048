#include "app/fonts.h"

namespace velmorin {

void SubstituteMissingFonts(forms::Screen& screen) {
  for (const ShippedFace& shipped : kShippedFaces) {
    screen.SubstituteFont(shipped.family, shipped.face);
  }
}

}  // namespace velmorin
