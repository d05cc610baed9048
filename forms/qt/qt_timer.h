#pragma once

#include <QObject>
#include <QTimerEvent>

#include "forms/backend.h"

namespace velmorin::forms::qt {

// A repeating Qt timer on the loop's thread. Precise: each tick comes one interval after the last.
// Qt's default coarse timer moves each tick by up to 5 % toward a whole or half second of its own
// clock, so a handler that shows a clock of another phase (the time since boot) misses a second.
class QtTimer final : public QObject, public TimerPeer {
 public:
  explicit QtTimer(TimerEvents& events) : events_(events) {}
  ~QtTimer() override { QtTimer::Stop(); }
  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

  bool Start(unsigned interval_ms) override {
    Stop();
    id_ = startTimer(static_cast<int>(interval_ms), Qt::PreciseTimer);
    return id_ != 0;
  }
  void Stop() override {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == id_) events_.Tick();
  }

 private:
  TimerEvents& events_;
  int id_ = 0;
};

}  // namespace velmorin::forms::qt
