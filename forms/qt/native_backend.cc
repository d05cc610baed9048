#include "forms/qt/qt_backend.h"

namespace velmorin::forms {

// Never destroyed: by the time static objects go, Qt's own globals are gone, and tearing the
// QApplication down then crashes. The system takes the connection down with the process.
Backend& NativeBackend(const SystemReport& report) {
  static qt::QtBackend* const backend = new qt::QtBackend(report);
  return *backend;
}

}  // namespace velmorin::forms
