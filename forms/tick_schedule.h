#pragma once

#include <cstdint>

namespace velmorin::forms {

// Whether a timer's interval is a whole number of seconds.
constexpr bool WholeSeconds(unsigned interval_ms) {
  return interval_ms != 0 && interval_ms % 1000 == 0;
}

// When a timer of whole seconds ticks next, in milliseconds from now by the system's uptime clock
// (the clock that counts from the system's start, sleep included: the tick count).
//
// Such a timer ticks half-way through a second of that clock, and each tick is scheduled from the
// clock again. A handler that shows the clock in seconds then sees every
// second once, however late (or, where the clock moves in steps, early) a tick comes within half
// a second; and a tick that came late, or after the system slept, does not move the ones after
// it. A timer at an arbitrary phase reads the clock now just before, now just after a second
// begins whenever its ticks fall near one, and the line jumps over a second.
//
// The first tick comes at the next half second, within one interval of arming.
constexpr std::uint64_t NextTickWait(std::uint64_t now_ms, unsigned interval_ms, bool first) {
  constexpr std::uint64_t kSecond = 1000;
  // A tick on time comes at .500; half a second of slack either way for steps and lateness.
  const std::uint64_t from = first ? now_ms : now_ms + kSecond / 2;
  std::uint64_t next = from / kSecond * kSecond + kSecond / 2;
  if (next <= from) next += kSecond;
  return next + (interval_ms - kSecond) - now_ms;
}

}  // namespace velmorin::forms
