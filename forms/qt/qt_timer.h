#pragma once

#include <QObject>
#include <QTimerEvent>

#include <time.h>

#include <cstdint>

#include "forms/backend.h"
#include "forms/tick_schedule.h"

namespace velmorin::forms::qt {

// A repeating timer on the loop's thread. One of whole seconds is armed anew at each tick, for
// the time NextTickWait gives by CLOCK_BOOTTIME, Linux's uptime clock; others repeat. Precise
// either way: Qt's default coarse timer moves each tick by up to 5 % toward a whole or half second
// of the monotonic clock, which the uptime clock leaves behind whenever the system sleeps.
class QtTimer final : public QObject, public TimerPeer {
 public:
  explicit QtTimer(TimerEvents& events) : events_(events) {}
  ~QtTimer() override { QtTimer::Stop(); }
  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

  bool Start(unsigned interval_ms) override {
    Stop();
    interval_ = interval_ms;
    return Arm(true);
  }
  void Stop() override {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != id_) return;
    if (WholeSeconds(interval_)) {
      Stop();
      Arm(false);
    }
    events_.Tick();
  }

 private:
  static std::uint64_t UptimeMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
  }

  bool Arm(bool first) {
    const std::uint64_t wait =
        WholeSeconds(interval_) ? NextTickWait(UptimeMs(), interval_, first) : interval_;
    id_ = startTimer(static_cast<int>(wait), Qt::PreciseTimer);
    return id_ != 0;
  }

  TimerEvents& events_;
  unsigned interval_ = 0;
  int id_ = 0;
};

}  // namespace velmorin::forms::qt
