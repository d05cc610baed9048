#include "forms/qt/qt_messages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/qt/one_line.h"
#include "forms/qt/x11_watch.h"

namespace velmorin::forms::qt {
namespace {

QtMessageHandler previous = nullptr;

// What Qt said of its platform plugins while it started: the first it could not find, the last it
// found but could not start.
QString missing_plugin;
QString failed_plugin;

// The name in Qt's 'Could not find the Qt platform plugin "wayland" in ""'.
QString PluginNamed(const QString& message, const QString& opening) {
  return message.startsWith(opening) ? message.mid(opening.size()).section(u'"', 0, 0) : QString();
}

// Debian ships Qt's Wayland plugins apart; the others come with Qt's GUI library.
std::string NotInstalled(const QString& plugin) {
  const std::string name = OneLine(plugin.toStdString(), 40);
  if (plugin.startsWith(QStringLiteral("wayland"))) {
    return "cannot show the window on Wayland: Qt's platform plugin \"" + name +
           "\" is not installed (package qt6-wayland)";
  }
  static const char* const kWithQt[] = {"xcb",   "offscreen", "minimal", "minimalegl",
                                        "eglfs", "linuxfb",   "vnc",     "vkkhrdisplay"};
  for (const char* with_qt : kWithQt) {
    if (plugin == QLatin1String(with_qt)) {
      return "cannot show the window: Qt's platform plugin \"" + name +
             "\" is not installed (package libqt6gui6)";
    }
  }
  return "cannot show the window: Qt's platform plugin \"" + name + "\" is not installed";
}

std::string StartFailure() {
  if (!missing_plugin.isEmpty()) return NotInstalled(missing_plugin);
  if (failed_plugin.isEmpty() || failed_plugin == QLatin1String("xcb")) {
    if (const auto cause = X11StartFailure()) return "cannot show the window: " + *cause;
    return "cannot open a display to show the window on";
  }
  return "cannot show the window: Qt's platform plugin \"" +
         OneLine(failed_plugin.toStdString(), 40) + "\" could not start";
}

void OnStartingMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (context.category != nullptr && std::strcmp(context.category, "qt.qpa.plugin") == 0) {
      const QString missing =
          PluginNamed(message, QStringLiteral("Could not find the Qt platform plugin \""));
      if (!missing.isEmpty() && missing_plugin.isEmpty()) missing_plugin = missing;
      const QString failed =
          PluginNamed(message, QStringLiteral("Could not load the Qt platform plugin \""));
      if (!failed.isEmpty()) failed_plugin = failed;
    }
    return;
  }
  SayLine(StartFailure());
  std::_Exit(1);
}

void OnRunningMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Qt says so itself before it ends the program, as Xlib does when it notices first.
  if (type != QtDebugMsg && type != QtInfoMsg && X11ConnectionBroken()) {
    SayLine("lost the connection to the X server of display \"" + X11DisplayName() + "\"");
    std::_Exit(1);
  }
  if (previous != nullptr) previous(type, context, message);
}

}  // namespace

void WatchQtStarting() { previous = qInstallMessageHandler(OnStartingMessage); }

void WatchQtRunning() { qInstallMessageHandler(OnRunningMessage); }

}  // namespace velmorin::forms::qt
