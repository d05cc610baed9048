#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "forms/backend.h"

// The program's start on Linux: what it does before Qt starts, and its words for what the toolkit
// sets aside or fails at. Each line goes to standard error as "velmorin: <line>".
namespace velmorin::linux_start {

// Text as one line can hold it: control characters become '?', and a long text is cut short (at a
// character's start) and ends in "...".
std::string OneLine(std::string_view text, std::size_t longest = 80);

// Makes sure that this process may open as many descriptors, map as much address space and grow
// its stack as far as a window needs: a soft limit below that is raised where the hard limit
// allows. Nothing when all is well; otherwise the line that names what is missing.
std::optional<std::string> SecureProcessLimits();

// The warning line for a setting the toolkit could not use and was set aside.
std::string IgnoredLine(const forms::IgnoredSetting& setting);

// The line for a failure of the toolkit, naming the package to install where one is missing.
std::string FailureLine(const forms::SystemFailure& failure);

}  // namespace velmorin::linux_start
