#include "app/fonts.h"

namespace velmorin {
namespace {

struct Substitute {
  std::string_view family;
  std::string_view face;
};

constexpr Substitute kShippedFaces[] = {
    // Proportional, and 13 pixels high at 11 like the original, so the window keeps the size it
    // was laid out at (Liberation Sans is 12 high and would shrink it); package fonts-dejavu-core.
    {"MS Sans Serif", "DejaVu Sans"},
    // Metric-compatible: every text as wide as in Arial; package fonts-liberation.
    {"Arial", "Liberation Sans"},
};

}  // namespace

std::string_view ShippedFace(std::string_view family) {
  for (const Substitute& substitute : kShippedFaces) {
    if (substitute.family == family) return substitute.face;
  }
  return {};
}

void SubstituteMissingFonts(forms::Screen& screen) {
  for (const Substitute& substitute : kShippedFaces) {
    screen.SubstituteFont(std::string(substitute.family), std::string(substitute.face));
  }
}

}  // namespace velmorin
