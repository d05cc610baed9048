#pragma once

#include <cstdint>
#include <memory>

#include "forms/backend.h"
#include "forms/components.h"

namespace velmorin::forms {

class TForm;

constexpr bool WholeSeconds(unsigned interval_ms) {
  return interval_ms != 0 && interval_ms % 1000 == 0;
}

// The wait from now_ms on the uptime clock until the next tick of a timer of whole seconds. Its
// ticks come at .500 of a second, each scheduled from the clock again: a tick up to half a second
// late or early still reads the next second, so a handler that shows the clock sees each second
// once, and a tick late after a sleep does not move the ones after it.
constexpr std::uint64_t NextTickWait(std::uint64_t now_ms, unsigned interval_ms, bool first) {
  constexpr std::uint64_t kSecond = 1000;
  const std::uint64_t from = first ? now_ms : now_ms + kSecond / 2;
  std::uint64_t next = from / kSecond * kSecond + kSecond / 2;
  if (next <= from) next += kSecond;
  return next + (interval_ms - kSecond) - now_ms;
}

// A repeating timer, armed whenever it is enabled and has an interval and a tick handler. Each
// tick arms the backend's one-shot timer again: on the schedule above for whole seconds, an
// interval after the tick otherwise.
class TTimer : public TComponent, private TimerEvents {
 public:
  explicit TTimer(TForm& owner);
  ~TTimer() override;

  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);
  void SetEnabled(bool enabled);
  // Binding the handler arms the timer at once; EOutOfResources when the system refuses it.
  void SetOnTimer(TNotifyEvent handler);

 private:
  void Tick() override;
  void UpdateTimer();
  bool Wanted() const { return interval_ != 0 && enabled_ && on_timer_; }
  bool Arm(bool first);

  TForm& form_;
  std::unique_ptr<TimerPeer> peer_;
  unsigned interval_ = 1000;
  bool enabled_ = true;
  bool armed_ = false;
  TNotifyEvent on_timer_;
};

}  // namespace velmorin::forms
