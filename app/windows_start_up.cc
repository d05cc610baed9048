#include "app/start_up.h"

namespace velmorin {

// Windows asks nothing of the program before the first window.
forms::Platform& StartUp() { return forms::NativePlatform(); }

}  // namespace velmorin
