#include "forms/win32/win32_platform.h"

namespace velmorin::forms {

// Windows leaves the backend no failure of that kind: every window has its desktop.
Platform& NativePlatform(SystemFailureReport /*report*/) {
  static win32::Win32Platform platform;
  return platform;
}

}  // namespace velmorin::forms
