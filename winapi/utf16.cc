#include "winapi/utf16.h"

#include <windows.h>

#include <climits>

namespace velmorin::winapi {

// Both conversions take lengths as int: longer text than that is cut, which no caller comes near.
static int Length(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

std::string ToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = Length(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
  return out;
}

std::wstring ToUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int length = Length(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring out(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), needed);
  return out;
}

}  // namespace velmorin::winapi
