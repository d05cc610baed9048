#pragma once

#include <string>
#include <string_view>

#include "forms/backend.h"

// Qt's own messages where they mean that the backend cannot go on: kept back while Qt starts, and
// where it cannot, the cause told to the program's report instead.
namespace velmorin::forms::qt {

using FailureReport = decltype(SystemReport::failure);

// What one of Qt's messages, given by its logging category and text, says of the platform plugins
// while Qt starts: the plugin it could not find, or one it found but could not start. Any other
// message, and a wording this does not know, says nothing.
struct PluginMessage {
  enum class Kind { None, Missing, Failed };
  Kind kind = Kind::None;
  std::string plugin;
  bool operator==(const PluginMessage&) const = default;
};
PluginMessage ReadPluginMessage(std::string_view category, std::string_view text);

// Whose a platform plugin is: Qt's Wayland plugins, which Debian and others ship apart, Qt's own
// others, or none of Qt's.
SystemFailure::Driver DriverOf(std::string_view plugin);

// Until WatchQtRunning: while the QApplication is made. Where Qt cannot start, report is told
// why, from what Qt said of its plugins, or else from the X display.
void WatchQtStarting(FailureReport report);

// From then on: a broken connection to the X server is reported, to the same report; every other
// message goes where it went before.
void WatchQtRunning();

}  // namespace velmorin::forms::qt
