#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// What the hook DLL (sent_texts_hook.cc), loaded into the program's thread by the test, writes of
// every WM_SETTEXT a window of that thread is sent: into a file mapping the test made beforehand,
// named after the program's process, one record a message, in the order they came.
namespace velmorin::driver {

struct SentText {
  std::uint64_t window = 0;
  ULONGLONG tick_count = 0;
  wchar_t text[120] = {};  // cut short, always ended
};

// Written by the program's one thread alone: a record is whole once count has passed it.
struct SentTexts {
  static constexpr LONG kCapacity = 1024;
  volatile LONG count = 0;
  volatile LONG full = 0;  // 1: more came than there was room for
  SentText records[kCapacity];
};

inline std::wstring SentTextsName(DWORD process) {
  return L"Local\\velmorin-sent-texts-" + std::to_wstring(process);
}

// The hook procedure the DLL exports, for SetWindowsHookExW(WH_CALLWNDPROC, ...).
constexpr char kSentTextsHook[] = "SentTextsHook";

}  // namespace velmorin::driver
