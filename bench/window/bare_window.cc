// The yardstick for the window benchmark: the same window, controls, fonts and once-a-second
// refresh written directly against Qt Widgets, with no form layer in between.
#include <time.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>

namespace {

long long SecondsSinceBoot() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec;
}

QString StartLine() {
  const time_t started = time(nullptr) - SecondsSinceBoot();
  tm local{};
  localtime_r(&started, &local);
  char date[32];
  char clock[32];
  strftime(date, sizeof date, "%d/%m/%Y", &local);
  strftime(clock, sizeof clock, "%H:%M:%S", &local);
  return QString::fromStdString(std::string(" Acceso il :  ") + date + "  alle...:  " + clock);
}

QString RunningLine() {
  const long long s = SecondsSinceBoot();
  return QString::asprintf(" Per : %lld giorni %lld ore %lld minuti %lld secondi", s / 86400,
                           s / 3600 % 24, s / 60 % 60, s % 60);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);

  QWidget window;
  window.setWindowTitle("Velmorin....");
  window.resize(377, 91);
  QFont bold("Arial");
  bold.setPixelSize(16);
  bold.setBold(true);
  QLabel start("Label1", &window);
  QLabel running("Label1", &window);
  for (auto [label, top] : {std::pair{&start, 8}, {&running, 32}}) {
    label->setFont(bold);
    label->move(16, top);
  }
  QPushButton close("Chiudi", &window);
  QFont button_font("MS Sans Serif");
  button_font.setPixelSize(11);
  close.setFont(button_font);
  close.setGeometry(264, 56, 75, 25);
  QObject::connect(&close, &QPushButton::clicked, &window, &QWidget::close);

  QTimer timer;
  const auto tick = [&] {
    running.setText(RunningLine());
    running.adjustSize();
  };
  QObject::connect(&timer, &QTimer::timeout, tick);
  timer.start(1000);

  start.setText(StartLine());
  start.adjustSize();
  tick();
  const QRect desktop = window.screen()->virtualGeometry();
  window.move((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);
  window.show();
  return QApplication::exec();
}
