#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The program's own lines on standard error, where Qt's would hide the cause.
namespace velmorin::forms::qt {

// Text as one line can hold it: control characters become '?', and a long text is cut short (at a
// character's start) and ends in "...".
std::string OneLine(std::string_view text, std::size_t longest = 80);

// "<program>: <text>" and a newline on standard error, at once.
void SayLine(const std::string& text);

}  // namespace velmorin::forms::qt
