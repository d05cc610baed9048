// Any LC_TIME items a user can compile into a locale: the mapping and the writer must give some
// text and never crash, hang or read out of bounds. Literal text must come back as it was.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "readings/posix/lc_time_mapping.h"
#include "uptime/date_time_format.h"
#include "uptime/regional_formats.h"

namespace {

using namespace std::chrono;
using velmorin::readings::posix::LcTime;

// The input holds the items one per line, in the order of the struct; missing ones stay empty.
LcTime Split(std::string_view input) {
  LcTime items;
  std::string* const heads[] = {&items.d_fmt, &items.t_fmt, &items.t_fmt_ampm, &items.am_str,
                                &items.pm_str};
  std::size_t field = 0;
  const auto next = [&]() -> std::string* {
    const std::size_t at = field++;
    if (at < 5) return heads[at];
    if (at < 12) return &items.abday[at - 5];
    if (at < 19) return &items.day[at - 12];
    if (at < 31) return &items.abmon[at - 19];
    if (at < 43) return &items.mon[at - 31];
    return nullptr;
  };
  while (std::string* item = next()) {
    const std::size_t end = input.find('\n');
    *item = input.substr(0, end);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const LcTime items = Split({reinterpret_cast<const char*>(bytes), size});
  const auto formats = velmorin::uptime::WithDefaults(velmorin::readings::posix::MapLcTime(items));

  std::string out;
  for (const year_month_day date :
       {2024y / December / 17, 2024y / February / 29, 1969y / January / 1, year{-32767} / March / 5,
        year{32767} / December / 31}) {
    out.clear();
    velmorin::uptime::AppendDate(out, date, formats);
    if (!items.d_fmt.empty() && items.d_fmt.find('%') == std::string::npos && out != items.d_fmt) {
      __builtin_trap();
    }
  }
  for (const seconds time :
       {0s, 1s, seconds{12h}, seconds{12h + 59min + 59s}, seconds{23h + 59min + 59s}}) {
    velmorin::uptime::AppendTime(out, hh_mm_ss{time}, formats);
  }
  return 0;
}
