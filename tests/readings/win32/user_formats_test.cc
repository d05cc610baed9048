#include <windows.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readings/readings.h"
#include "winapi/utf16.h"

// Wine takes the user's locale from LC_ALL, so CTest runs this program once per locale below.
namespace velmorin::readings {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Leaves the instant as it is, so that these lines depend on the regional settings only.
class UtcZone final : public uptime::ZoneRules {
 public:
  uptime::LocalInstant ToLocal(uptime::Instant instant) const override {
    return uptime::LocalInstant{instant.time_since_epoch()};
  }
};

std::string LocaleName() {
  const char* name = std::getenv("LC_ALL");
  return name ? name : "";
}

std::string LineAt(milliseconds time_of_day) {
  return uptime::StartInstantLine(1h, sys_days{2024y / 12 / 17} + time_of_day + 1h, UtcZone{},
                                  Present().UserFormats());
}

struct LocaleLines {
  std::string morning;  // started 17 December 2024, 09:00:00
  std::string evening;  // started 17 December 2024, 21:05:07
};

TEST(UserFormats, WriteTheLineInTheUsersLocale) {
  const std::map<std::string, LocaleLines> lines = {
      {"it_IT.UTF-8",
       {" Acceso il :  17/12/2024  alle...:  09:00:00",
        " Acceso il :  17/12/2024  alle...:  21:05:07"}},
      {"de_DE.UTF-8",
       {" Acceso il :  17.12.2024  alle...:  09:00:00",
        " Acceso il :  17.12.2024  alle...:  21:05:07"}},
      {"en_US.UTF-8",
       {" Acceso il :  12/17/2024  alle...:  9:00:00 AM",
        " Acceso il :  12/17/2024  alle...:  9:05:07 PM"}},
      {"ja_JP.UTF-8",
       {" Acceso il :  2024/12/17  alle...:  9:00:00",
        " Acceso il :  2024/12/17  alle...:  21:05:07"}},
      {"fi_FI.UTF-8",
       {" Acceso il :  17.12.2024  alle...:  9.00.00",
        " Acceso il :  17.12.2024  alle...:  21.05.07"}},
  };
  const auto found = lines.find(LocaleName());
  ASSERT_NE(found, lines.end()) << "no lines for LC_ALL=\"" << LocaleName() << "\"";
  EXPECT_EQ(LineAt(9h), found->second.morning);
  EXPECT_EQ(LineAt(21h + 5min + 7s), found->second.evening);
}

TEST(UserFormats, DayNamesStartOnSundayAndMonthNamesOnJanuary) {
  if (LocaleName() != "it_IT.UTF-8") GTEST_SKIP() << "the names are Italian";
  const uptime::RegionalFormats& formats = Present().UserFormats();
  EXPECT_EQ(formats.long_day_names,
            (std::array<std::string, 7>{"domenica", "lunedì", "martedì", "mercoledì", "giovedì",
                                        "venerdì", "sabato"}));
  EXPECT_EQ(formats.short_day_names[0], "dom");
  EXPECT_EQ(formats.short_day_names[6], "sab");
  EXPECT_EQ(formats.long_month_names[0], "gennaio");
  EXPECT_EQ(formats.long_month_names[11], "dicembre");
  EXPECT_EQ(formats.short_month_names[0], "gen");
  EXPECT_EQ(formats.short_month_names[11], "dic");
}

// Changes the user's settings the way the Control Panel does (SetLocaleInfo writes them under
// HKCU\Control Panel\International) and puts the old ones back afterwards.
class ChangedSettings {
 public:
  ChangedSettings(std::initializer_list<std::pair<LCTYPE, std::string>> settings) {
    for (const auto& [type, value] : settings) {
      std::array<wchar_t, 128> old{};
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, old.data(), static_cast<int>(old.size()));
      saved_.emplace_back(type, old.data());
      EXPECT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, type, winapi::ToUtf16(value).c_str()))
          << "setting " << type;
    }
  }
  ~ChangedSettings() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      SetLocaleInfoW(LOCALE_USER_DEFAULT, it->first, it->second.c_str());
    }
    Present().ReReadUserFormats();
  }
  ChangedSettings(const ChangedSettings&) = delete;
  ChangedSettings& operator=(const ChangedSettings&) = delete;

 private:
  std::vector<std::pair<LCTYPE, std::wstring>> saved_;
};

TEST(UserFormats, ReReadingPicksUpChangedSettings) {
  if (LocaleName() != "it_IT.UTF-8") GTEST_SKIP() << "the names are Italian";
  const std::string before = LineAt(9h);
  {
    ChangedSettings changed{{LOCALE_SSHORTDATE, "dddd d MMMM yyyy"},
                            {LOCALE_STIMEFORMAT, "tt h.mm.ss"},
                            {LOCALE_S1159, "mattino"},
                            {LOCALE_S2359, "sera"}};
    Present().ReReadUserFormats();
    EXPECT_EQ(LineAt(9h), " Acceso il :  martedì 17 dicembre 2024  alle...:  mattino 9.00.00");
    EXPECT_EQ(LineAt(21h + 5min + 7s),
              " Acceso il :  martedì 17 dicembre 2024  alle...:  sera 9.05.07");
  }
  EXPECT_EQ(LineAt(9h), before);
}

}  // namespace
}  // namespace velmorin::readings
