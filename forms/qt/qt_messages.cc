#include "forms/qt/qt_messages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>

#include "forms/qt/x11.h"

namespace velmorin::forms::qt {
namespace {

using Cause = SystemFailure::Cause;

FailureReport report = nullptr;
QtMessageHandler previous = nullptr;

// What Qt said of its platform plugins while it started: the first it could not find, the last it
// found but could not start.
std::string missing_plugin;
std::string failed_plugin;

// Without a word of Qt's that names the plugin: the X display, where Qt went for one or where
// nothing else was offered; a plugin left unnamed otherwise.
SystemFailure StartFailure() {
  if (!missing_plugin.empty()) {
    return {Cause::DriverMissing, {}, missing_plugin, DriverOf(missing_plugin)};
  }
  if (!failed_plugin.empty() && failed_plugin != "xcb") {
    return {Cause::DriverFailed, {}, failed_plugin, DriverOf(failed_plugin)};
  }
  const std::string display = qgetenv("DISPLAY").toStdString();
  if (!display.empty()) {
    if (auto failure = X11ConnectFailure()) return *failure;
    return {Cause::DisplayUnusable, display, {}};
  }
  if (failed_plugin.empty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return {Cause::DriverFailed, {}, {}};
  }
  return {Cause::NoDisplay, {}, {}};
}

void OnStartingMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Qt ends the program itself once this returns, if the report did not.
  if (type == QtFatalMsg) report(StartFailure());
  const PluginMessage said =
      ReadPluginMessage(context.category != nullptr ? context.category : "", message.toStdString());
  if (said.kind == PluginMessage::Kind::Missing && missing_plugin.empty()) {
    missing_plugin = said.plugin;
  } else if (said.kind == PluginMessage::Kind::Failed) {
    failed_plugin = said.plugin;
  }
}

void OnRunningMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Qt says so itself before it ends the program, as Xlib does when it notices first.
  if (type != QtDebugMsg && type != QtInfoMsg && X11ConnectionBroken()) {
    report({Cause::ConnectionLost, qgetenv("DISPLAY").toStdString(), {}});
  }
  if (previous != nullptr) previous(type, context, message);
}

// The text after opening up to the next '"': the name in 'Could not find the Qt platform plugin
// "wayland" in ""'.
std::string Quoted(std::string_view text, std::string_view opening) {
  if (!text.starts_with(opening)) return {};
  text.remove_prefix(opening.size());
  const std::size_t end = text.find('"');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end));
}

}  // namespace

PluginMessage ReadPluginMessage(std::string_view category, std::string_view text) {
  if (category != "qt.qpa.plugin") return {};
  if (std::string name = Quoted(text, "Could not find the Qt platform plugin \""); !name.empty()) {
    return {PluginMessage::Kind::Missing, std::move(name)};
  }
  if (std::string name = Quoted(text, "Could not load the Qt platform plugin \""); !name.empty()) {
    return {PluginMessage::Kind::Failed, std::move(name)};
  }
  return {};
}

SystemFailure::Driver DriverOf(std::string_view plugin) {
  if (plugin.starts_with("wayland")) return SystemFailure::Driver::ToolkitAddOn;
  static constexpr std::string_view kQtGui[] = {"xcb",   "offscreen", "minimal", "minimalegl",
                                                "eglfs", "linuxfb",   "vnc",     "vkkhrdisplay"};
  for (const std::string_view own : kQtGui) {
    if (plugin == own) return SystemFailure::Driver::Toolkit;
  }
  return SystemFailure::Driver::Unknown;
}

void WatchQtStarting(FailureReport on_failure) {
  report = on_failure;
  previous = qInstallMessageHandler(OnStartingMessage);
}

void WatchQtRunning() { qInstallMessageHandler(OnRunningMessage); }

}  // namespace velmorin::forms::qt
