#include "forms/timer.h"

#include <cstdint>
#include <utility>

#include "forms/application.h"
#include "forms/exceptions.h"
#include "forms/form.h"

namespace velmorin::forms {

TTimer::TTimer(TForm& owner) : form_(owner), peer_(owner.Backend().CreateTimer(*this)) {}

TTimer::~TTimer() {
  if (armed_) peer_->Stop();
}

void TTimer::SetInterval(unsigned interval) {
  if (interval == interval_) return;
  interval_ = interval;
  UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  on_timer_ = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (armed_) {
    peer_->Stop();
    armed_ = false;
  }
  if (Wanted() && !Arm(true)) throw EOutOfResources("Not enough timers available");
}

bool TTimer::Arm(bool first) {
  const std::uint64_t wait = WholeSeconds(interval_)
                                 ? NextTickWait(form_.Backend().UptimeMs(), interval_, first)
                                 : interval_;
  armed_ = peer_->Start(static_cast<unsigned>(wait));
  return armed_;
}

// Armed again before the handler runs: a handler that stops or restarts the timer has the last
// word. A timer the system refuses to arm again is reported once the handler has run.
void TTimer::Tick() {
  armed_ = false;
  form_.Application().Dispatch([this] {
    if (Wanted()) Arm(false);
    if (on_timer_) on_timer_(this);
    if (!armed_ && Wanted()) throw EOutOfResources("Not enough timers available");
  });
}

}  // namespace velmorin::forms
