#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "forms/geometry.h"

// What a native backend (Qt, Win32) provides to the form layer. The backend only creates native
// peers, draws them where it is told, measures text, describes the screen and delivers events;
// every rule about layout, scaling, scrolling, keys, showing and errors lives in the shared layer.
//
// Coordinates are in the backend's own pixels: physical pixels on Win32, Qt's device-independent
// pixels on Qt. Text is UTF-8. Event calls into the shared layer never throw.
namespace velmorin::forms {

enum class FontStyle { Regular, Bold };

// A font by family name and character height in pixels (the em height, without internal leading).
struct TFont {
  std::string name;
  int height = 0;
  FontStyle style = FontStyle::Regular;
  bool operator==(const TFont&) const = default;
};

enum class WindowState { Normal, Maximized, Minimized };
// What the program's launch asks of its main window: shown normally, maximised, or the
// application left minimised with the window hidden until the user restores it.
enum class LaunchShow { Normal, Maximized, MinimizedApplication };
enum class Orientation { Horizontal, Vertical };
enum class Key { Enter, Space, Escape, Other };

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool operator==(const Modifiers&) const = default;
};

// One scroll bar as the shared layer wants it: content extent, visible extent, first visible
// pixel (0 .. range - page).
struct ScrollBar {
  bool visible = false;
  int range = 0;
  int page = 0;
  int position = 0;
  bool operator==(const ScrollBar&) const = default;
};

// ---- Events, delivered by the backend to the shared layer. ----

class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The user asked to close the window: close box, system menu, Alt+F4. The backend does not
  // close or hide the window itself.
  virtual void CloseRequested() = 0;
  // The inner area (inside the frame, scroll bars included) changed size, by the user or the
  // system.
  virtual void Resized(Size inner) = 0;
  // The user moved a scroll bar; position is what the bar asks for, the layer clamps it.
  virtual void Scrolled(Orientation orientation, int position) = 0;
  // Another program destroyed the window: nothing of it can be shown again. The layer closes the
  // form.
  virtual void Destroyed() = 0;
  // The window became the active window; the layer gives the focus to its control.
  virtual void Activated() = 0;
  // The frame became known, or changed.
  virtual void FrameChanged(Margins frame) = 0;
  // The inner size the window should have on a screen of pixels_per_inch: the layout's there,
  // worked out without laying anything out. Asked where the system lets a window choose its size
  // before it moves it to a screen of another density.
  virtual Size InnerSizeFor(int pixels_per_inch) = 0;
  // The window now lies on a screen of another density (moved to another monitor, or the user
  // changed the scale). The backend has already given it the place and size the system chose
  // (from InnerSizeFor, where the system asks); inner is its inner area now. The layer lays the
  // controls out again for the density and keeps that inner area.
  virtual void DensityChanged(int pixels_per_inch, Size inner) = 0;
};

class ButtonEvents {
 public:
  virtual ~ButtonEvents() = default;
  // The native button was pressed (mouse, or a key the native control handles itself).
  virtual void Clicked() = 0;
  // A key went down while the button has the focus. True: the layer used it (the backend must
  // then swallow the key, so the native control does not press the button a second time). A Space
  // the layer leaves is no press either: the backend keeps it from the native control, which
  // would press itself on it, and leaves it to the system (Alt+Space: the window's menu).
  virtual bool KeyPressed(Key key, Modifiers modifiers) = 0;
};

class TimerEvents {
 public:
  virtual ~TimerEvents() = default;
  virtual void Tick() = 0;
};

class ApplicationEvents {
 public:
  virtual ~ApplicationEvents() = default;
  // The system announced a change of the user's settings (regional formats among them).
  virtual void SettingsChanged() = 0;
  // The user restored the application after MinimizeApplication.
  virtual void Restored() = 0;
};

// ---- Peers, created by the backend, owned by the shared layer's objects. ----

class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  // Position and size in the window's scrolled viewport (already offset by the scroll position).
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetFont(const TFont& font) = 0;
};

// A static, one-line text that takes the window's background; never takes the focus. Exposed to
// assistive technology with its text as its name.
class LabelPeer : public ControlPeer {};

// A push button; the only control that takes the focus. Exposed with its text as its name.
class ButtonPeer : public ControlPeer {
 public:
  virtual void SetFocus() = 0;
};

// A top-level window: sizable frame with system menu, minimise and maximise boxes; background the
// system's button face; created hidden.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // Gives the window the application's icon: on Win32 the executable's icon resource 1, as Windows
  // keeps it with the program; elsewhere the pictures of SetApplicationIcon.
  virtual void SetIcon() = 0;
  // Sets the inner area; the frame adds its own size around it.
  virtual void SetInnerSize(Size inner) = 0;
  // The frame around the inner area; nothing while the system has not told it yet (an X11 window
  // manager frames a window when it maps it), which FrameChanged then reports.
  virtual std::optional<Margins> Frame() const = 0;
  // Puts the window's outer top-left corner (the frame's) at outer, in virtual-screen coordinates,
  // and keeps it there: the system must not place the window anywhere else on its own.
  virtual void MoveTo(Point outer) = 0;
  virtual void Show(WindowState state) = 0;
  virtual void Hide() = 0;
  // Shows, hides and sets the two scroll bars; the viewport that holds the controls is the inner
  // area less the visible bars. Must not report Scrolled for these changes.
  virtual void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) = 0;
  // Controls are created as children of the viewport, hidden until the window is shown, stacked
  // in creation order.
  virtual std::unique_ptr<LabelPeer> CreateLabel() = 0;
  virtual std::unique_ptr<ButtonPeer> CreateButton(ButtonEvents& events) = 0;
  // Density of the screen the window is on, where it can differ from one window to another (one
  // density per monitor); nothing where Platform::PixelsPerInch holds for every window.
  virtual std::optional<int> PixelsPerInch() const { return std::nullopt; }
  // Thickness of this window's scroll bars, where it follows the window's own density.
  virtual std::optional<Size> ScrollBarThickness() const { return std::nullopt; }
};

// A one-shot system timer on the loop's thread: the layer arms it again for each tick.
class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  // Arms (or re-arms) the timer to tick once, wait_ms from now; false when the system refuses it.
  virtual bool Start(unsigned wait_ms) = 0;
  virtual void Stop() = 0;
};

// The backend itself: one per process (see NativePlatform below).
class Platform {
 public:
  virtual ~Platform() = default;

  virtual std::unique_ptr<WindowPeer> CreateWindow(WindowEvents& events) = 0;
  virtual std::unique_ptr<TimerPeer> CreateTimer(TimerEvents& events) = 0;

  // Density of the screen a new window opens on, in the backend's pixels per inch.
  virtual int PixelsPerInch() const = 0;
  // Height of one line of text in the font (ascent + descent), in pixels.
  virtual int TextHeight(const TFont& font) const = 0;
  // Width and height of the text drawn on one line in the font.
  virtual Size TextExtent(const TFont& font, const std::string& text) const = 0;
  // The system's uptime clock: milliseconds since the system started, sleep included.
  virtual std::uint64_t UptimeMs() const = 0;
  // Size of the virtual screen spanning all monitors.
  virtual Size VirtualScreenSize() const = 0;
  // From now on, text in the font family `family` is drawn in `substitute` wherever the system
  // lacks `family`. Told before any text is measured. A system that finds its own stand-in for a
  // missing family (Windows' font mapper) may keep to that.
  virtual void SubstituteFont(const std::string& /*family*/, const std::string& /*substitute*/) {}
  // Width of a vertical scroll bar (width) and height of a horizontal one (height).
  virtual Size ScrollBarThickness() const = 0;

  // What the show command the program was launched with asks, where the system has one.
  virtual LaunchShow LaunchShowCommand() const = 0;
  // The text of the application's task-bar entry, where the system has one of its own.
  virtual void SetApplicationTitle(const std::string& title) = 0;
  // The application's icon, one picture per size, for the windows made from now on, where the
  // system keeps no icon with the program itself (Windows keeps it in the executable). The
  // pictures stay the caller's and must outlive the platform.
  virtual void SetApplicationIcon(std::span<const Picture> pictures) = 0;
  // Leaves only the application's task-bar entry, minimised; reports Restored when the user
  // restores it.
  virtual void MinimizeApplication() = 0;

  // Runs the event loop until Quit; events go to the peers' sinks and to application.
  virtual void RunLoop(ApplicationEvents& application) = 0;
  // Makes RunLoop return once the present event is handled (also when called before RunLoop).
  virtual void Quit() = 0;

  // A modal box with an error icon and an OK button.
  virtual void ErrorBox(const std::string& caption, const std::string& text) = 0;
  // The box for a failure that ended the program; where the system has a console (Linux), the
  // text also goes to standard error.
  virtual void FatalErrorBox(const std::string& caption, const std::string& text) = 0;
  // The executable's file name, as the failure box names it ("velmorin", "project.exe").
  virtual std::string ModuleName() const = 0;
  // The address to show for code at address, where the system gives meaningful ones.
  virtual std::optional<std::uintptr_t> CodeAddress(const void* address) const = 0;
};

// Why the backend cannot go on: it could not start on the system's display, or lost it. The
// backend names the cause; the program words it.
struct SystemFailure {
  enum class Cause {
    NoDisplay,              // nothing names a display to show windows on
    DisplayNameInvalid,     // the display's name names none
    NoSuchScreen,           // the display has no screen of that number
    DisplayUnreachable,     // no server answers there
    DisplayRefused,         // its server refused the connection; detail: the server's reason
    DisplayLacksExtension,  // its server lacks an extension the system's toolkit needs
    OutOfMemory,            // not enough memory to connect to the display
    DisplayUnusable,        // the system's toolkit could not start there, for a reason unsaid
    PluginMissing,          // detail: the name of the platform plugin that is not installed
    PluginFailed,           // detail: the name of the one that could not start, if it was named
    ConnectionLost,         // the connection to the display broke while the program ran
  };
  Cause cause = Cause::NoDisplay;
  // The display's name as the system gives it (DISPLAY on X11), where the failure concerns one.
  std::string display;
  std::string detail;
  bool operator==(const SystemFailure&) const = default;
};

// Told of such a failure. It comes from inside the system's own code, where no exception can
// pass; the backend ends the program with exit code 1 once the report returns.
using SystemFailureReport = void (*)(const SystemFailure& failure);

// Defined once by each backend folder: the process's platform, made on the first call, which
// takes the report (without one, the system's own messages stand where the backend cannot go on).
Platform& NativePlatform(SystemFailureReport report = nullptr);

}  // namespace velmorin::forms
