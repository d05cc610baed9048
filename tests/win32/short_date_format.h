/*
 * Swaps the user's short date format, a setting other programs share, for as long as an object
 * lives.
 */
#pragma once

#include <windows.h>

#include <iterator>

#include <gtest/gtest.h>

namespace velmorin::driver {

// Puts the user's short date format back after the test.
class ShortDateFormat {
 public:
  explicit ShortDateFormat(const wchar_t* format) {
    // Read before the set below, which overwrites the value to be restored.
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTDATE, saved_,
                    static_cast<int>(std::size(saved_)));
    EXPECT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, format));
  }
  ~ShortDateFormat() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, saved_); }
  // A copy's destructor would put the old format back too early.
  ShortDateFormat(const ShortDateFormat&) = delete;
  ShortDateFormat& operator=(const ShortDateFormat&) = delete;

 private:
  wchar_t saved_[128] = {};
};

}  // namespace velmorin::driver
