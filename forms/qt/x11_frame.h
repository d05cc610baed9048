#pragma once

#include <QWidget>

#include <optional>

#include "forms/backend.h"

namespace velmorin::forms::qt {

// The frame that the X11 window manager will put around a window not yet shown, where the
// manager tells it beforehand (_NET_REQUEST_FRAME_EXTENTS); nothing elsewhere.
std::optional<Margins> FrameBeforeMapping(QWidget& window);

// The frame that the X11 window manager says it puts around the window now (_NET_FRAME_EXTENTS);
// nothing where it says none.
std::optional<Margins> FrameExtents(QWidget& window);

}  // namespace velmorin::forms::qt
