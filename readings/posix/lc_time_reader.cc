#include "readings/posix/lc_time_reader.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace velmorin::readings::posix {
namespace {

constexpr std::array<nl_item, 7> kAbDay = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                           ABDAY_5, ABDAY_6, ABDAY_7};
constexpr std::array<nl_item, 7> kDay = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
constexpr std::array<nl_item, 12> kAbMon = {ABMON_1, ABMON_2,  ABMON_3,  ABMON_4,
                                            ABMON_5, ABMON_6,  ABMON_7,  ABMON_8,
                                            ABMON_9, ABMON_10, ABMON_11, ABMON_12};
constexpr std::array<nl_item, 12> kMon = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                          MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};

struct LocaleDeleter {
  void operator()(locale_t locale) const { freelocale(locale); }
};
using Locale = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

struct IconvCloser {
  iconv_t descriptor;
  ~IconvCloser() { iconv_close(descriptor); }
};

}  // namespace

std::optional<std::string> ToUtf8(std::string_view text, const char* codeset) {
  const iconv_t descriptor = iconv_open("UTF-8", codeset);
  if (descriptor == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return std::nullopt;
  const IconvCloser closer{descriptor};

  std::string input(text);
  char* in = input.data();
  std::size_t in_left = input.size();
  std::string out;
  // After the text, a call without input lets a stateful set end its shift sequence.
  bool ending = false;
  for (;;) {
    char buffer[256];
    char* next = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = ending ? iconv(descriptor, nullptr, nullptr, &next, &out_left)
                                      : iconv(descriptor, &in, &in_left, &next, &out_left);
    out.append(buffer, next);
    if (result == static_cast<std::size_t>(-1)) {
      if (errno != E2BIG) return std::nullopt;
    } else if (ending) {
      return out;
    } else {
      ending = true;
    }
  }
}

std::optional<LcTime> ReadLcTime(const char* name) {
  const Locale locale{newlocale(LC_TIME_MASK, name, static_cast<locale_t>(nullptr))};
  if (!locale) return std::nullopt;
  // CODESET belongs to LC_CTYPE, which may name another locale; glibc records the set that the
  // LC_TIME texts themselves are in.
  const char* codeset = nl_langinfo_l(_NL_TIME_CODESET, locale.get());
  const bool utf8 = std::strcmp(codeset, "UTF-8") == 0;
  const auto item = [&](nl_item which) {
    const char* text = nl_langinfo_l(which, locale.get());
    if (utf8) return std::string(text);
    return ToUtf8(text, codeset).value_or(std::string());
  };
  const auto items = [&](auto& texts, const auto& which) {
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = item(which[i]);
  };

  LcTime lc_time;
  lc_time.d_fmt = item(D_FMT);
  lc_time.t_fmt = item(T_FMT);
  lc_time.t_fmt_ampm = item(T_FMT_AMPM);
  lc_time.am_str = item(AM_STR);
  lc_time.pm_str = item(PM_STR);
  items(lc_time.abday, kAbDay);
  items(lc_time.day, kDay);
  items(lc_time.abmon, kAbMon);
  items(lc_time.mon, kMon);
  return lc_time;
}

}  // namespace velmorin::readings::posix
