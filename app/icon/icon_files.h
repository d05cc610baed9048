#pragma once

#include <cstdint>
#include <vector>

#include "app/icon/clock_picture.h"

// The Windows icon file, written by hand: a 4-bit ICO is small and fixed, and no well-kept tool
// on the build machine writes one with the exact 16-colour palette.
namespace velmorin::icon {

using Bytes = std::vector<std::uint8_t>;

// One 32 x 32 4-bit image, BMP inside ICO, with an all-zero AND mask: nothing is transparent.
Bytes EncodeIco(const Picture& picture);

}  // namespace velmorin::icon
