#include "app/start_up.h"

namespace velmorin {

// Windows asks nothing of the program before the first window.
forms::Backend& StartUp(const uptime::Readings& /*readings*/) { return forms::NativeBackend(); }

}  // namespace velmorin
