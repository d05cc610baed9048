#include <windows.h>

#include <cwchar>
#include <iterator>

#include "tests/win32/sent_texts.h"

// A WH_CALLWNDPROC hook for the test to load into the program it watches: the system calls it on
// the program's thread before each sent message reaches its window, so it sees every WM_SETTEXT
// the program's own code sends itself, which is what makes Windows tell screen readers a name
// changed. The program as shipped never contains it.
namespace {

using velmorin::driver::SentText;
using velmorin::driver::SentTexts;

SentTexts* Log() {
  static SentTexts* const log = [] {
    const HANDLE mapping = OpenFileMappingW(
        FILE_MAP_WRITE, FALSE, velmorin::driver::SentTextsName(GetCurrentProcessId()).c_str());
    if (mapping == nullptr) return static_cast<SentTexts*>(nullptr);
    return static_cast<SentTexts*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(SentTexts)));
  }();
  return log;
}

void Record(HWND window, const wchar_t* text) {
  SentTexts* log = Log();
  if (log == nullptr) return;
  const LONG slot = log->count;
  if (slot >= SentTexts::kCapacity) {
    InterlockedExchange(&log->full, 1);
    return;
  }
  SentText& record = log->records[slot];
  record.window = reinterpret_cast<std::uintptr_t>(window);
  record.tick_count = GetTickCount64();
  if (text != nullptr) wcsncpy(record.text, text, std::size(record.text) - 1);
  InterlockedExchange(&log->count, slot + 1);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK SentTextsHook(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(l);
    if (sent->message == WM_SETTEXT)
      Record(sent->hwnd, reinterpret_cast<const wchar_t*>(sent->lParam));
  }
  return CallNextHookEx(nullptr, code, w, l);
}
