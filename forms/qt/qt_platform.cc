// The form layer's backend on Qt 6 Widgets (X11 and Wayland alike, through Qt).
//
// Qt only draws and delivers events here: every rule about layout, scaling, scrolling, keys,
// showing and errors lives in the shared layer. Coordinates are Qt's device-independent pixels,
// so Qt's own high-density scaling applies underneath the layer's text-height rule. Qt must never
// see a C++ exception: the layer's event sinks catch everything themselves.
#include "forms/qt/qt_platform.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "forms/qt/qt_text.h"
#include "forms/qt/qt_timer.h"
#include "forms/qt/qt_window.h"

namespace velmorin::forms::qt {
namespace {

// The first platform plugin that Qt looked for at start-up and did not find, if any.
QString& MissingPlatformPlugin() {
  static QString name;
  return name;
}

// Qt's failure to reach any display is fatal inside Qt; say it in one line and end cleanly. Qt
// tries the platform plugins in turn, Wayland's first when the session offers Wayland, and says
// of each that is not installed that it could not find it: that is then the real cause.
void OnStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  static const QString kNotFound = QStringLiteral("Could not find the Qt platform plugin \"");
  if (type != QtFatalMsg) {
    if (MissingPlatformPlugin().isEmpty() && qstrcmp(context.category, "qt.qpa.plugin") == 0 &&
        message.startsWith(kNotFound)) {
      MissingPlatformPlugin() = message.mid(kNotFound.size()).section(u'"', 0, 0);
    }
    return;
  }
  const char* program = program_invocation_short_name;
  const QString& missing = MissingPlatformPlugin();
  if (missing.isEmpty()) {
    std::fprintf(stderr, "%s: cannot open a display to show the window on\n", program);
  } else if (missing.startsWith(QStringLiteral("wayland"))) {
    // Debian ships Qt's Wayland plugins apart from Qt's own library, which carries the X11 one.
    std::fprintf(stderr,
                 "%s: cannot show the window on Wayland: Qt's platform plugin \"%s\" is not "
                 "installed (package qt6-wayland)\n",
                 program, missing.toLocal8Bit().constData());
  } else {
    std::fprintf(stderr,
                 "%s: cannot show the window: Qt's platform plugin \"%s\" is not installed\n",
                 program, missing.toLocal8Bit().constData());
  }
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

bool SettingsFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LocaleChange && watched == qApp && events != nullptr) {
    events->SettingsChanged();
  }
  return QObject::eventFilter(watched, event);
}

QtPlatform::QtPlatform() {
  // Qt takes its own options from argv; the user's command line must change nothing. The
  // executable's name also names the desktop entry that task bars and compositors look for.
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  const QtMessageHandler previous = qInstallMessageHandler(OnStartupMessage);
  app_ = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(program_invocation_short_name));
  // The layer ends the loop; an error box closed before the window shows must not.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  qApp->installEventFilter(&settings_);
}

QtPlatform::~QtPlatform() { qApp->removeEventFilter(&settings_); }

std::unique_ptr<WindowPeer> QtPlatform::CreateWindow(WindowEvents& events) {
  return std::make_unique<QtWindow>(events);
}

std::unique_ptr<TimerPeer> QtPlatform::CreateTimer(TimerEvents& events) {
  return std::make_unique<QtTimer>(events);
}

int QtPlatform::PixelsPerInch() const {
  return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
}

int QtPlatform::TextHeight(const TFont& font) const { return Metrics(font).height(); }

Size QtPlatform::TextExtent(const TFont& font, const std::string& text) const {
  const QFontMetrics& metrics = Metrics(font);
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

Size QtPlatform::VirtualScreenSize() const {
  const QSize size = QGuiApplication::primaryScreen()->virtualSize();
  return {size.width(), size.height()};
}

Size QtPlatform::ScrollBarThickness() const {
  const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return {extent, extent};
}

// Without an application entry of its own there is nothing to leave minimised: the application
// counts as restored at once, once the loop runs.
void QtPlatform::MinimizeApplication() {
  QMetaObject::invokeMethod(
      qApp,
      [this] {
        if (loop_events_ != nullptr) loop_events_->Restored();
      },
      Qt::QueuedConnection);
}

void QtPlatform::RunLoop(ApplicationEvents& application) {
  if (!quit_) {
    loop_events_ = &application;
    settings_.events = &application;
    QApplication::exec();
    settings_.events = nullptr;
    loop_events_ = nullptr;
  }
  quit_ = false;
}

// exit, not quit: quit would first ask every window to close.
void QtPlatform::Quit() {
  quit_ = true;
  QCoreApplication::exit(0);
}

void QtPlatform::ErrorBox(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, ToQString(caption), ToQString(text), QMessageBox::Ok);
  box.exec();
}

void QtPlatform::FatalErrorBox(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  ErrorBox(caption, text);
}

std::string QtPlatform::ModuleName() const { return program_invocation_short_name; }

const QFontMetrics& QtPlatform::Metrics(const TFont& font) const {
  for (const auto& [key, metrics] : metrics_) {
    if (key == font) return metrics;
  }
  if (metrics_.size() >= 8) metrics_.erase(metrics_.begin());
  metrics_.emplace_back(font, QFontMetrics(ToQFont(font)));
  return metrics_.back().second;
}

}  // namespace velmorin::forms::qt
