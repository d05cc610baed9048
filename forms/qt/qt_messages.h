#pragma once

// Qt's own messages where they mean that the program cannot go on: instead of Qt's lines (and
// Xlib's), the program's one line naming the cause, and exit code 1.
namespace velmorin::forms::qt {

// Until WatchQtRunning: while the QApplication is made. Qt's messages are kept back; where Qt
// cannot start at all, the line says why (the platform plugin that is not installed, the display
// that cannot be reached).
void WatchQtStarting();

// From then on: a broken connection to the X server ends the program with its own line; every
// other message goes where it went before.
void WatchQtRunning();

}  // namespace velmorin::forms::qt
