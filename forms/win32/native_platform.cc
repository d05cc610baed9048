#include "forms/win32/win32_platform.h"

namespace velmorin::forms {

Platform& NativePlatform() {
  static win32::Win32Platform platform;
  return platform;
}

}  // namespace velmorin::forms
