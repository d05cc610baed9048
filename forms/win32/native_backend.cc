#include "forms/win32/win32_backend.h"

namespace velmorin::forms {

// Windows leaves the backend no failure of that kind: every window has its desktop.
Backend& NativeBackend(const SystemReport& /*report*/) {
  static win32::Win32Backend backend;
  return backend;
}

}  // namespace velmorin::forms
