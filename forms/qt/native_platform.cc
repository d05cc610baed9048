#include "forms/qt/qt_platform.h"

namespace velmorin::forms {

// Never destroyed: by the time static objects go, Qt's own globals are gone, and tearing the
// QApplication down then crashes. The system takes the connection down with the process.
Platform& NativePlatform(SystemFailureReport report) {
  static qt::QtPlatform* const platform = new qt::QtPlatform(report);
  return *platform;
}

}  // namespace velmorin::forms
