#include <windows.h>

#include "readings/readings.h"

namespace velmorin::readings {

// GetTickCount64 counts the time spent asleep or hibernating too, and does not wrap.
std::chrono::milliseconds SinceStart() {
  return std::chrono::milliseconds{static_cast<std::chrono::milliseconds::rep>(GetTickCount64())};
}

}  // namespace velmorin::readings
