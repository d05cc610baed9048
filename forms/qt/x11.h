#pragma once

#include <QWidget>

#include <optional>

#include "forms/backend.h"

// What the backend asks of the X server beside Qt: the frame the window manager puts around a
// window, the events of its own windows that Qt does not pass on, and why a connection to the X
// display fails. Nothing of it applies where Qt does not run on X11.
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

// Starts delivering those events, once Qt's application exists, to every top-level widget that
// implements X11WindowEvents.
void WatchX11Windows();

// Asks the window manager for the frame it will put around the window, whose native window is
// made now if it was not: true where the manager offers to tell before it maps the window, which
// it then does by setting _NET_FRAME_EXTENTS (FrameExtentsChanged).
bool RequestFrameExtents(QWidget& window);

// The frame that the window manager says it puts around the window (_NET_FRAME_EXTENTS), in the
// layer's pixels; nothing where it says none.
std::optional<Margins> FrameExtents(const QWidget& window);

// Sends what Qt has asked of the X server so far at once, rather than when its loop next waits.
void SendRequestsNow();

// Whether Qt runs on X11.
bool OnX11();

// Whether Qt's connection to the X server broke (the server ended or was killed).
bool X11ConnectionBroken();

// Why no connection can be made to the X display that DISPLAY names; nothing where one can.
std::optional<SystemFailure> X11ConnectFailure();

}  // namespace velmorin::forms::qt
