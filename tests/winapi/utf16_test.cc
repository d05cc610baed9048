#include <string>

#include <gtest/gtest.h>

#include "winapi/utf16.h"

namespace velmorin::winapi {
namespace {

struct Utf16Case {
  std::string utf8;
  std::wstring utf16;
};

TEST(Utf16, ConvertsBothWays) {
  const Utf16Case cases[] = {
      {"", L""},
      {" Per : 0 giorni", L" Per : 0 giorni"},
      {"mercoled\xC3\xAC", L"mercoled\u00EC"},
      {"2024\xE5\xB9\xB4", L"2024\u5E74"},
      // Outside the Basic Multilingual Plane: a surrogate pair in UTF-16.
      {"\xF0\x9F\x95\x98", L"\xD83D\xDD58"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const Utf16Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
  }
}

TEST(Utf16, IllFormedInputBecomesReplacementCharacters) {
  EXPECT_EQ(ToUtf16("a\xFF"
                    "b"),
            L"a\uFFFDb");
  EXPECT_EQ(ToUtf8(std::wstring(L"a\xD800"
                                L"b")),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace velmorin::winapi
