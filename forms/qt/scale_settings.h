#pragma once

#include <QByteArray>

#include <string>
#include <vector>

namespace velmorin::forms::qt {

// Whether Qt can use the value of a scale setting it reads from the environment: QT_SCALE_FACTOR
// and QT_FONT_DPI hold one positive finite number, QT_SCREEN_SCALE_FACTORS one per screen
// ("1.5;2" or "HDMI-1=1.5;DP-1=2").
bool UsableScaleSetting(const char* name, const QByteArray& value);

// Removes from the environment, before Qt reads them, the scale settings that it cannot use (a
// negative factor crashes it); the warning line for each (without the program's name).
std::vector<std::string> DropUnusableScaleSettings();

}  // namespace velmorin::forms::qt
