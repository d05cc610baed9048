#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/backend.h"

// The program's start on Linux: what it does before Qt starts, and its words for the toolkit's
// failures. Each line goes to standard error as "velmorin: <line>".
namespace velmorin::linux_start {

// Text as one line can hold it: control characters become '?', and a long text is cut short (at a
// character's start) and ends in "...".
std::string OneLine(std::string_view text, std::size_t longest = 80);

// Makes sure that this process may open as many descriptors, map as much address space and grow
// its stack as far as a window needs: a soft limit below that is raised where the hard limit
// allows. Nothing when all is well; otherwise the line that names what is missing.
std::optional<std::string> SecureProcessLimits();

// Whether Qt can use the value of a scale setting it reads from the environment: QT_SCALE_FACTOR
// and QT_FONT_DPI hold one positive finite number, QT_SCREEN_SCALE_FACTORS one per screen
// ("1.5;2" or "HDMI-1=1.5;DP-1=2").
bool UsableScaleSetting(std::string_view name, std::string_view value);

// Removes from the environment the scale settings that Qt cannot use (a negative factor crashes
// it); the warning line for each.
std::vector<std::string> DropUnusableScaleSettings();

// The line for a failure of the toolkit, naming the package to install where one is missing.
std::string FailureLine(const forms::SystemFailure& failure);

}  // namespace velmorin::linux_start
