#pragma once

#include <array>
#include <string>

#include "uptime/regional_formats.h"

namespace velmorin::readings::posix {

// The LC_TIME items that the regional formats are made from, as the C library gives them, in UTF-8.
// Day names start on Sunday, month names on January.
struct LcTime {
  std::string d_fmt;
  std::string t_fmt;
  std::string t_fmt_ampm;
  std::string am_str;
  std::string pm_str;
  std::array<std::string, 7> abday;
  std::array<std::string, 7> day;
  std::array<std::string, 12> abmon;
  std::array<std::string, 12> mon;
};

// Turns the strftime formats into the regional settings that the date and time writer reads. Texts
// the items leave empty stay empty, for WithDefaults to fill. Any text is accepted.
//
// D_FMT becomes the short date: %d dd, %e d, %m mm, %y yy, %Y yyyy, %b %h mmm, %B mmmm, %a ddd,
// %A dddd, %D and %F as their expansions, %% "%", %n and %t one space (the date sits on one line);
// other text is copied, quoted where the writer would read it as a letter, a quote or the time
// separator. The date separator is "/", so "/" stays as it is. Flags follow glibc: "-" and "_"
// drop the leading zero, "0" keeps it; widths, the case flags and the E and O modifiers are
// ignored (era years and alternative digits fall back to the Gregorian form). Conversions that
// cannot be written (%j, %C, %U, %Z, time of day...) are left out whole, as is a "%" that the text
// ends in.
//
// T_FMT, with %T, %R and the first %r (through T_FMT_AMPM, or "%I:%M:%S %p" when that is empty)
// expanded, gives the clock and the leading zero from its first hour, the designator's place from
// %p or %P before or after that hour, and the time separator from the text between hour and minute
// when the text between minute and second is the same (or the format has no seconds). %P writes
// AM_STR and PM_STR with ASCII letters in lower case.
uptime::RegionalFormats MapLcTime(const LcTime& items);

}  // namespace velmorin::readings::posix
