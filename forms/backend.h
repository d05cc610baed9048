#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "forms/geometry.h"

// The contract between the form layer and a backend (Qt and Win32; the tests' fake).
//
// A backend makes windows with labels and a push button and puts them where the layer says,
// measures text, describes the screen, runs the loop with one-shot timers on the system's uptime
// clock, and shows error boxes. It decides nothing: layout, scaling, scrolling, keys, places, when
// to show, and what a failure means are the layer's or the program's. It may leave undone what its
// system lacks: each call with a body below says what leaving it means. It reports what the user
// and the system do (the *Events interfaces) and, to the program, what it set aside or what keeps
// it from going on (SystemReport), and then lets the program decide.
//
// The unit. Places and sizes are in the backend's pixels: the unit its system places windows and
// draws text in. Where the system works in the screen's own pixels (each monitor at its own
// density) they are those; where it works in logical pixels that it scales to the screen itself,
// they are the logical ones. PixelsPerInch says how many of them make an inch of text at the
// user's settings: 96 where they are logical pixels of the usual size, the monitor's density where
// they are the screen's (144 on a monitor set to 150 %), 72 where the system works in points. The
// layer makes the window's font PixelsPerInch / 96 times the design's, and takes the rest of the
// scale from the line height the backend then measures.
//
// Threads. Every call comes on the thread that made the backend, and every event and report is
// told on it. Nothing is locked.
//
// Order. The layer makes a window's controls after the window and destroys them before it, and
// destroys its timers before the backend. It substitutes fonts before it measures any text, gives
// the application's icon before it makes a window, and, where the system lets it place windows,
// places a window (MoveTo) before it lays it out and before it first shows it: a backend whose
// system tells a frame only when asked can ask then.
//
// Re-entry. Events are told from inside RunLoop, and from inside ErrorBox, whose modal loop goes on
// telling timers' and the system's events. A call that changes a window may also tell, before it
// returns, what it changed: SetInnerSize and Show a Resized, MoveTo and Show a FrameChanged, Show
// an Activated. No other call tells anything: SetScrollBars no Scrolled and no Resized. The layer
// copes with every event arriving inside its own calls.
//
// Text is UTF-8. Calls into the layer never throw.
namespace velmorin::forms {

enum class WindowState { Normal, Maximized, Minimized };

// ---- Screen and text ----

enum class FontStyle { Regular, Bold };

// A font by family name and em size: the characters' height in pixels, without internal leading.
struct TFont {
  std::string name;
  int size = 0;
  FontStyle style = FontStyle::Regular;
  bool operator==(const TFont&) const = default;
};

class Screen {
 public:
  virtual ~Screen() = default;
  // Pixels per inch of text on the screen a new window opens on (see the unit, above).
  virtual int PixelsPerInch() const = 0;
  // Size of the virtual screen spanning all monitors.
  virtual Size VirtualScreenSize() const = 0;
  // Width of a vertical scroll bar (width) and height of a horizontal one (height).
  virtual Size ScrollBarThickness() const = 0;
  // Height of one line of text in the font: ascent and descent.
  virtual int LineHeight(const TFont& font) const = 0;
  // Width of the text on one line in the font, as the system advances it when it draws it, and
  // the line's height.
  virtual Size TextExtent(const TFont& font, const std::string& text) const = 0;
  // From now on, text in `family` is drawn and measured in `substitute` wherever the system lacks
  // `family`. Left undone, the system's own stand-in is drawn.
  virtual void SubstituteFont(const std::string& /*family*/, const std::string& /*substitute*/) {}
  // The font families the system draws its own texts in, in the program's windows and boxes: an
  // error box's and, where the toolkit draws the windows' title bars itself, theirs. Told without
  // measuring any text. Left undone (none) where no such text depends on the program's process.
  virtual std::vector<std::string> SystemTextFamilies() const { return {}; }
};

// ---- The loop and the system ----

class TimerEvents {
 public:
  virtual ~TimerEvents() = default;
  virtual void Tick() = 0;
};

// A one-shot timer: the layer arms it again for each tick.
class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  // Arms (or re-arms) the timer to tick once, wait_ms from now by the uptime clock (a clock that
  // moves in steps may show the tick up to one step early); false when the system refuses.
  virtual bool Start(unsigned wait_ms) = 0;
  // No tick comes from then on, not even one already due.
  virtual void Stop() = 0;
};

class ApplicationEvents {
 public:
  virtual ~ApplicationEvents() = default;
  // The system announced a change of the user's settings (regional formats among them): told at
  // least once for each announcement.
  virtual void SettingsChanged() = 0;
  // The user restored the application started minimised (StartMinimized).
  virtual void Restored() = 0;
};

class System {
 public:
  virtual ~System() = default;
  virtual std::unique_ptr<TimerPeer> CreateTimer(TimerEvents& events) = 0;
  // Milliseconds since the system started, sleep included.
  virtual std::uint64_t UptimeMs() const = 0;
  // Runs the loop, telling application and every window's, control's and timer's events, until
  // Quit. It may run again afterwards.
  virtual void RunLoop(ApplicationEvents& application) = 0;
  // RunLoop returns once the event being told is handled. Told while an error box is open, Quit
  // closes the box first: ErrorBox returns, and the loop ends after. Told while no loop runs, it
  // ends the next one at once.
  virtual void Quit() = 0;
  // A modal box with an error icon and an OK button; returns once it is dismissed (or Quit).
  virtual void ErrorBox(const std::string& caption, const std::string& text) = 0;
  // The same for a failure that ended the program, told outside any loop; the text also goes to
  // the process's standard error where the system gives a program with windows one.
  virtual void FatalErrorBox(const std::string& caption, const std::string& text) = 0;
  // The executable's file name, as a failure box names the module.
  virtual std::string ModuleName() const = 0;

  // How the program's launch asks its main window to be shown. Left undone: normally.
  virtual WindowState LaunchState() const { return WindowState::Normal; }
  // Leaves nothing of the application on screen but its minimised entry in the system's list of
  // running programs, and tells Restored when the user restores it; true where the system has such
  // an entry. Left undone (false), the layer shows the main window normally instead.
  virtual bool StartMinimized() { return false; }
  // The text of that entry. Left undone where the system lists each window by its caption.
  virtual void SetApplicationTitle(const std::string& /*title*/) {}
  // The application's icon, one picture per size, for the windows made from now on. The pictures
  // stay the caller's and must outlive the backend. Left undone where the system takes the icon
  // from the executable itself.
  virtual void SetApplicationIcon(std::span<const Picture> /*pictures*/) {}
  // The address a failure box shows for code at address, inside the executable's image. Left
  // undone where addresses mean nothing to a reader (address-space randomisation).
  virtual std::optional<std::uintptr_t> CodeAddress(const void* /*address*/) const {
    return std::nullopt;
  }
};

// ---- Windows ----

enum class Orientation { Horizontal, Vertical };
// The keys the layer gives a meaning to; every other key is Other.
enum class Key { Enter, Space, Other };

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool operator==(const Modifiers&) const = default;
};

// One scroll bar: content extent, visible extent, first visible pixel (0 .. range - page).
struct ScrollBar {
  bool visible = false;
  int range = 0;
  int page = 0;
  int position = 0;
  bool operator==(const ScrollBar&) const = default;
};

// How far the system has told a window's frame, the border and caption it puts around the inner
// area.
enum class FrameState {
  Known,    // margins hold it
  Pending,  // asked for: the system tells it soon (FrameChanged), before the window shows
  Untold,   // told once the window is on screen (FrameChanged), if ever
};
struct WindowFrame {
  FrameState state = FrameState::Known;
  Margins margins;  // while Known
  bool operator==(const WindowFrame&) const = default;
};

class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The user asked to close the window, by any of the system's ways (its close box, its menu, its
  // key for closing); the window stays until the layer closes it.
  virtual void CloseRequested() = 0;
  // The inner area (inside the frame, scroll bars included) changed size, by the user or the
  // system; the layer's own SetInnerSize may be reported too.
  virtual void Resized(Size inner) = 0;
  // The user moved a scroll bar to position; the layer clamps it.
  virtual void Scrolled(Orientation orientation, int position) = 0;
  // Another program destroyed the window: nothing of it can be shown again.
  virtual void Destroyed() = 0;
  // The window became the one that takes the user's keys.
  virtual void Activated() = 0;
  // The frame became known, or changed.
  virtual void FrameChanged(Margins frame) = 0;
  // The window came on screen with its frame's top-left corner at outer. Told where the system
  // may first show a window elsewhere than MoveTo put it; left out where it never does.
  virtual void ShownAt(Point /*outer*/) {}
  // The inner size the window should have on a screen of pixels_per_inch, asked where the system
  // lets a window choose its size before it moves it to a screen of another density.
  virtual Size InnerSizeFor(int pixels_per_inch) = 0;
  // The window lies on a screen of another density now, with the place and size the system gave
  // it (from InnerSizeFor, where it asks); inner is its inner area.
  virtual void DensityChanged(int pixels_per_inch, Size inner) = 0;
};

class ButtonEvents {
 public:
  virtual ~ButtonEvents() = default;
  // The native button was pressed (mouse, or a key the native control handles itself).
  virtual void Clicked() = 0;
  // A key went down while the button has the focus. True: the layer used it, and the native
  // button must not see it, nor its release. A Space the layer leaves must not press the native
  // button either; it goes to the system, for whatever the system does with it (with Alt held,
  // most open the window's menu).
  virtual bool KeyPressed(Key key, Modifiers modifiers) = 0;
};

class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  // Place and size in the window's scrolled viewport.
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetFont(const TFont& font) = 0;
};

// A static, one-line text on the window's background, drawn from its top-left corner and clipped
// to its bounds, that never takes the focus; assistive technology reads its text as its name.
class LabelPeer : public ControlPeer {};

// A push button, the only control that takes the focus; its text is its accessible name.
class ButtonPeer : public ControlPeer {
 public:
  virtual void SetFocus() = 0;
};

// A top-level window: sizable frame with the system's menu, minimise and maximise boxes, the
// system's button face behind, the application's icon; created hidden.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // Sets the inner area; the frame adds its own size around it.
  virtual void SetInnerSize(Size inner) = 0;
  // The frame, as far as the system has told it.
  virtual WindowFrame Frame() const = 0;
  // Puts the window's outer top-left corner (the frame's) at outer, in virtual-screen
  // coordinates: the frame's corner lands there even where the frame is not known yet. Never
  // called where the system does not let a program place its windows (PlacesWindows).
  virtual void MoveTo(Point outer) = 0;
  // Shows the window in state (Normal or Maximized), at once.
  virtual void Show(WindowState state) = 0;
  virtual void Hide() = 0;
  // Shows, hides and sets the scroll bars; the viewport that holds the controls is the inner area
  // less the bars shown.
  virtual void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) = 0;
  // Controls are children of the viewport, stacked in creation order.
  virtual std::unique_ptr<LabelPeer> CreateLabel() = 0;
  virtual std::unique_ptr<ButtonPeer> CreateButton(ButtonEvents& events) = 0;
  // Where each monitor has a density of its own: the density of this window's screen, and its
  // scroll bars' thickness there. Left undone, the Screen's hold for every window.
  virtual std::optional<int> PixelsPerInch() const { return std::nullopt; }
  virtual std::optional<Size> ScrollBarThickness() const { return std::nullopt; }
};

class Windowing {
 public:
  virtual ~Windowing() = default;
  virtual std::unique_ptr<WindowPeer> CreateWindow(WindowEvents& events) = 0;
  // Whether the system lets a program put its windows where it wants. Where it does not (it
  // places every window itself), the layer never moves one.
  virtual bool PlacesWindows() const { return true; }
};

// ---- The backend as a whole ----

class Backend : public Screen, public System, public Windowing {};

// A setting in the environment for the system's toolkit whose value the toolkit cannot use, so
// that the backend set it aside before the toolkit started: the toolkit acts as if it were unset.
// Such settings hold positive finite numbers.
struct IgnoredSetting {
  std::string name;
  std::string value;
  bool operator==(const IgnoredSetting&) const = default;
};

// Why the backend cannot go on: it could not start on the display it was given, or lost it.
struct SystemFailure {
  enum class Cause {
    NoDisplay,           // nothing names a display to show windows on
    InvalidDisplayName,  // the name given for the display names none
    NoSuchScreen,        // the display has no screen by the number the name gives
    DisplayUnreachable,  // nothing answers at the display
    DisplayRefused,      // the display refused the connection; detail: its reason
    DisplayUnsupported,  // the display lacks something the system's toolkit needs
    OutOfMemory,         // not enough memory to connect to the display
    DisplayUnusable,     // the toolkit could not start on the display, for a reason unsaid
    DriverMissing,       // the toolkit's driver for a kind of display is not installed
    DriverFailed,        // a driver could not start; detail: its name, where the toolkit said it
    ConnectionLost,      // the connection to the display broke while the program ran
  };
  // For DriverMissing and DriverFailed: whose the driver named in detail is, as far as the backend
  // knows: one that comes with the toolkit, or one of the toolkit's that systems may ship apart
  // from it, in a package of its own.
  enum class Driver { Unknown, Toolkit, ToolkitAddOn };

  Cause cause = Cause::NoDisplay;
  // The display's name as the system gives it, where the failure concerns one.
  std::string display;
  std::string detail;
  Driver driver = Driver::Unknown;
  bool operator==(const SystemFailure&) const = default;
};

// Where the backend tells the program of the system; the program words it and decides. Told from
// inside the system's own code, where no exception can pass. A report left out is not told.
struct SystemReport {
  void (*setting_ignored)(const IgnoredSetting& setting) = nullptr;
  // The backend cannot go on: the program ends the process here. Should the report return, or be
  // left out, the system's own handling follows (its toolkit's message, and its end).
  void (*failure)(const SystemFailure& failure) = nullptr;
};

// Defined once by each backend folder: the process's backend, made on the first call, with the
// report that call gives.
Backend& NativeBackend(const SystemReport& report = {});

}  // namespace velmorin::forms
