#pragma once

#include <string>
#include <string_view>

// Windows speaks UTF-16; the rest of the program keeps its text in UTF-8. These two convert at
// that edge. Ill-formed input turns into U+FFFD rather than failing: text shown to the user should
// never vanish because one character could not be converted.
namespace velmorin::winapi {

std::string ToUtf8(std::wstring_view text);
std::wstring ToUtf16(std::string_view text);

}  // namespace velmorin::winapi
