#include <windows.h>

#include "winapi/newer_calls.h"

namespace velmorin::winapi {

// Only from the system folder: a DLL of the same name beside the executable is never loaded.
void* SystemProcedure(const wchar_t* dll, const char* name) {
  HMODULE module = GetModuleHandleW(dll);
  if (module == nullptr) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

}  // namespace velmorin::winapi
