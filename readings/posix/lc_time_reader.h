#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "readings/posix/lc_time_mapping.h"

namespace velmorin::readings::posix {

// The LC_TIME items of the locale `name` in UTF-8; "" names the user's own, as LC_ALL, LC_TIME or
// LANG give it. Empty when the C library cannot load that locale. The program's own locale is
// left as it is. An item that does not convert to UTF-8 is read as empty.
std::optional<LcTime> ReadLcTime(const char* name);

// `text` in the character set `codeset` (as nl_langinfo names it), converted to UTF-8. Empty when
// iconv knows no such set or the text is not valid in it.
std::optional<std::string> ToUtf8(std::string_view text, const char* codeset);

}  // namespace velmorin::readings::posix
