#pragma once

#include <span>

#include "forms/geometry.h"

namespace velmorin {

// The clock as the window carries it, one picture per size, smallest first: the theme's pictures
// of the sizes a window is drawn at, turned into pixels when the program is built.
std::span<const forms::Picture> WindowIcon();

}  // namespace velmorin
