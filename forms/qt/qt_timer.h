#pragma once

#include <QObject>
#include <QTimerEvent>

#include "forms/backend.h"

namespace velmorin::forms::qt {

// A one-shot timer on the loop's thread. Precise: Qt's default coarse timer moves each tick by up
// to 5 % toward a whole or half second of the monotonic clock, which the uptime clock the layer
// schedules by leaves behind whenever the system sleeps.
class QtTimer final : public QObject, public TimerPeer {
 public:
  explicit QtTimer(TimerEvents& events) : events_(events) {}
  ~QtTimer() override { QtTimer::Stop(); }
  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

  bool Start(unsigned wait_ms) override {
    Stop();
    id_ = startTimer(static_cast<int>(wait_ms), Qt::PreciseTimer);
    return id_ != 0;
  }
  void Stop() override {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != id_) return;
    Stop();
    events_.Tick();
  }

 private:
  TimerEvents& events_;
  int id_ = 0;
};

}  // namespace velmorin::forms::qt
