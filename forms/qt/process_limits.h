#pragma once

#include <optional>
#include <string>

namespace velmorin::forms::qt {

// Makes sure, before Qt starts, that this process may open as many descriptors, map as much
// address space and grow its stack as far as a window needs: a soft limit below that is raised
// where the hard limit allows. Nothing when all is well; otherwise the one line that names what is
// missing (without the program's name).
std::optional<std::string> SecureProcessLimits();

}  // namespace velmorin::forms::qt
