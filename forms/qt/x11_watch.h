#pragma once

#include <optional>
#include <string>

// What the X server says of the program's windows and of the connection itself that Qt does not
// pass on. Nothing of it applies where Qt does not run on X11.
namespace velmorin::forms::qt {

// Implemented by a top-level widget that wants to hear of its own X window.
class X11WindowEvents {
 public:
  virtual ~X11WindowEvents() = default;
  // Another client destroyed the window (xdotool windowclose, xkill -id on a window id...).
  virtual void DestroyedByAnotherClient() = 0;
  // The window manager set or changed _NET_FRAME_EXTENTS, the frame it puts around the window.
  virtual void FrameExtentsChanged() = 0;
  // The window is mapped: where there is a window manager, it has placed and framed it.
  virtual void Mapped() = 0;
};

// Starts delivering those events to every top-level widget that implements X11WindowEvents.
void WatchX11Windows();

// Whether Qt's connection to the X server broke (the server ended or was killed).
bool X11ConnectionBroken();

// The X display named by DISPLAY, as one line of text can show it.
std::string X11DisplayName();

// Why no connection can be made to the X display that DISPLAY names; nothing where one can. The
// server's own reason for refusing it (which the X library would print on a line of its own) is
// part of the text.
std::optional<std::string> X11ConnectFailure();

// Why Qt could not start on the X display that DISPLAY names, found by connecting again; nothing
// where DISPLAY names none.
std::optional<std::string> X11StartFailure();

}  // namespace velmorin::forms::qt
