#pragma once

#include <time.h>

#include <chrono>

namespace velmorin::readings::posix {

// The reading of `clock` in whole milliseconds, rounded down. A refusal by the system is thrown as
// std::system_error naming `call`.
std::chrono::milliseconds ReadClock(clockid_t clock, const char* call);

}  // namespace velmorin::readings::posix
