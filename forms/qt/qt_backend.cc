// The Qt 6 Widgets backend, on X11 and Wayland alike. It works in Qt's device-independent pixels:
// Qt's own high-density scaling works underneath the layer's line-height rule, and PixelsPerInch
// is Qt's logical density of those pixels, 96 at the usual text size.
#include "forms/qt/qt_backend.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/qt/qt_environment.h"
#include "forms/qt/qt_messages.h"
#include "forms/qt/qt_text.h"
#include "forms/qt/qt_timer.h"
#include "forms/qt/qt_window.h"
#include "forms/qt/x11.h"

namespace velmorin::forms::qt {
bool SettingsFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LocaleChange && watched == qApp && events != nullptr) {
    events->SettingsChanged();
  }
  return QObject::eventFilter(watched, event);
}

QtBackend::QtBackend(const SystemReport& report) {
  for (const IgnoredSetting& setting : SetAsideUnusableScaleSettings()) {
    if (report.setting_ignored != nullptr) report.setting_ignored(setting);
  }
  SendPixelsOverTheConnection();
  if (report.failure != nullptr) WatchQtStarting(report.failure);

  // Qt takes its own options from argv; the user's command line must change nothing. The
  // executable's name also names the desktop entry that task bars and compositors look for.
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  app_ = std::make_unique<QApplication>(argc, argv);
  if (report.failure != nullptr) WatchQtRunning();
  WatchX11Windows();
  QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(program_invocation_short_name));
  // The layer ends the loop; an error box closed before the window shows must not.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  qApp->installEventFilter(&settings_);
}

QtBackend::~QtBackend() { qApp->removeEventFilter(&settings_); }

std::unique_ptr<WindowPeer> QtBackend::CreateWindow(WindowEvents& events) {
  return std::make_unique<QtWindow>(events, icon_);
}

bool QtBackend::PlacesWindows() const {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Pictures already in memory: nothing to decode, and no image format plugins to look for, which
// reading image files would load first.
void QtBackend::SetApplicationIcon(std::span<const Picture> pictures) {
  QIcon icon;
  for (const Picture& picture : pictures) {
    const QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.width,
                       picture.height, QImage::Format_ARGB32);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  icon_ = icon;
}

std::unique_ptr<TimerPeer> QtBackend::CreateTimer(TimerEvents& events) {
  return std::make_unique<QtTimer>(events);
}

int QtBackend::PixelsPerInch() const {
  return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
}

int QtBackend::LineHeight(const TFont& font) const { return QFontMetrics(ToQFont(font)).height(); }

Size QtBackend::TextExtent(const TFont& font, const std::string& text) const {
  const QFontMetrics metrics(ToQFont(font));
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

std::uint64_t QtBackend::UptimeMs() const {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

Size QtBackend::VirtualScreenSize() const {
  const QSize size = QGuiApplication::primaryScreen()->virtualSize();
  return {size.width(), size.height()};
}

// Qt tries the substitute only where fontconfig has no face of the family itself, and before
// fontconfig's own stand-in for it, which depends on whatever else is installed.
void QtBackend::SubstituteFont(const std::string& family, const std::string& substitute) {
  QFont::insertSubstitution(ToQString(family), ToQString(substitute));
}

// The theme's: an error box takes its message font, a title bar Qt draws its general one. Neither
// is matched to a face yet, so fontconfig has loaded nothing for them.
std::vector<std::string> QtBackend::SystemTextFamilies() const {
  std::vector<std::string> families = {QApplication::font("QMessageBox").family().toStdString()};
  if (std::string general = QGuiApplication::font().family().toStdString();
      general != families.front()) {
    families.push_back(std::move(general));
  }
  return families;
}

Size QtBackend::ScrollBarThickness() const {
  const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return {extent, extent};
}

void QtBackend::RunLoop(ApplicationEvents& application) {
  if (!quit_) {
    settings_.events = &application;
    QApplication::exec();
    settings_.events = nullptr;
  }
  quit_ = false;
}

// exit, not quit: quit would first ask every window to close.
void QtBackend::Quit() {
  quit_ = true;
  QCoreApplication::exit(0);
}

void QtBackend::ErrorBox(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, ToQString(caption), ToQString(text), QMessageBox::Ok);
  box.exec();
}

void QtBackend::FatalErrorBox(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  ErrorBox(caption, text);
}

std::string QtBackend::ModuleName() const { return program_invocation_short_name; }

}  // namespace velmorin::forms::qt
