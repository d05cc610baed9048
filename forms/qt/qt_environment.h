#pragma once

#include <string_view>
#include <vector>

#include "forms/backend.h"

// Qt's scale settings in the environment, which Qt reads as it starts: a value it cannot use (a
// negative factor) crashes it.
namespace velmorin::forms::qt {

// Whether Qt can use the value of a scale setting: QT_SCALE_FACTOR and QT_FONT_DPI hold one
// positive finite number, QT_SCREEN_SCALE_FACTORS one per screen ("1.5;2" or "HDMI-1=1.5;DP-1=2").
bool UsableScaleSetting(std::string_view name, std::string_view value);

// Removes from the environment the scale settings that Qt cannot use; each one removed. Unset and
// empty alike mean Qt's own choice.
std::vector<IgnoredSetting> SetAsideUnusableScaleSettings();

// Has Qt send a window's pixels to the X server over its connection rather than through shared
// memory, unless QT_XCB_NO_MITSHM is set already (Qt takes any value as set). Through shared
// memory Qt must learn that the server has read the last picture before it paints the next: a
// round trip before each paint, whose answer wakes Qt's X reader thread and then the main thread,
// two wake-ups more for each tick of a line. Over the connection the pixels go with the request
// and nothing waits; a tick of the running-time line writes some 20 KiB.
void SendPixelsOverTheConnection();

}  // namespace velmorin::forms::qt
