#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/backend.h"
#include "forms/form.h"

// How the contract's tests act on one backend and look at what it shows, each in the system's
// own way and never through the backend's own answers: one probe per backend, linked into its own
// run of the same tests.
namespace velmorin::forms::contract {

// A key as the user types it.
enum class Typed { Enter, Space, Escape };

// A control as the system shows it.
struct NativeControl {
  std::string text;
  Rect bounds;  // in the window's viewport
};

// A scroll bar as the system shows it.
struct NativeScrollBar {
  bool shown = false;
  int thickness = 0;  // across the bar
  int position = 0;   // the first pixel of the content in view
};

// A picture of the window's icon as the system holds it, 0xAARRGGBB.
struct NativeIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

struct SeenBox {
  std::string caption;
  std::string text;
  bool operator==(const SeenBox&) const = default;
};

// A window as the tests name it, by its caption: a form's, or one a test made itself.
struct Named {
  Named(const TForm& form) : caption(form.Caption()) {}  // implicit: a form names its window
  explicit Named(std::string window_caption) : caption(std::move(window_caption)) {}
  std::string caption;
};

// What a probe may be unable to do on its system, or what the system or its backend lacks.
enum class Ability {
  SeePlaces,           // see where the system puts windows and their frames
  HoldFrames,          // have the system tell windows' frames late
  DestroyFromOutside,  // destroy a window as another program would
  SwitchActivation,    // have another window take the keys, and the window get them back
  ChangeDensity,       // move a window to a screen of another density
  SubstituteFonts,     // the backend draws a family the system lacks in a substitute
  KeepBoxesOpen,       // leave an error box open while the loop goes on
  ApplicationEntry,    // the system lists the application by an entry of its own
  ApplicationIcon,     // the backend gives windows the application's icon
  CodeAddresses,       // code addresses mean something to a reader
  StandardError,       // a program with windows has a standard error
  WindowDensity,       // each window has a density of its own
};

class Probe {
 public:
  virtual ~Probe() = default;

  // Why the probe cannot do it here; nothing where it can.
  virtual std::optional<std::string> Lacks(Ability ability) = 0;

  virtual Backend& TheBackend() = 0;
  // Runs work inside the loop, once it runs, after what is queued already.
  virtual void Post(std::function<void()> work) = 0;
  // Lets the loop work until condition holds or timeout passes (the fake's own clock, on the
  // fake); whether it holds.
  virtual bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout) = 0;
  // The system's uptime clock, read without the backend.
  virtual std::uint64_t UptimeMs() = 0;

  // The screen as the system describes it.
  virtual Size VirtualScreen() = 0;
  // Pixels per inch of text in the backend's unit, for a new window.
  virtual int PixelsPerInch() = 0;
  // Whether the system lets a program place its windows.
  virtual bool ProgramsPlaceWindows() = 0;
  // Whether the system may first show a window elsewhere than the program put it.
  virtual bool MayShowWindowsElsewhere() = 0;

  // A form's window as the system shows it.
  virtual bool Shown(const Named& window) = 0;
  virtual bool Maximized(const Named& window) = 0;
  virtual std::string Caption(const Named& window) = 0;
  // Frame included, from the virtual screen's top-left corner.
  virtual Rect OuterBounds(const Named& window) = 0;
  // The inner area (scroll bars included), from the virtual screen's top-left corner.
  virtual Rect InnerBounds(const Named& window) = 0;
  // The window's own density, where it has one.
  virtual int WindowPixelsPerInch(const Named& window) = 0;
  // In stacking order.
  virtual std::vector<NativeControl> Controls(const Named& window) = 0;
  // The text of a control drawn by the system in the control's font on one line from the top-left
  // corner of an unbounded box: the extent of its ink from that corner.
  virtual Size Ink(const Named& window, std::size_t control) = 0;
  // The family the system draws a control's text in.
  virtual std::string DrawnFamily(const Named& window, std::size_t control) = 0;
  virtual NativeScrollBar ScrollBarOf(const Named& window, Orientation orientation) = 0;
  virtual bool ButtonFocused(const Named& window) = 0;
  virtual std::vector<NativeIcon> Icons(const Named& window) = 0;

  // What a user does, or another program, or the system.
  virtual void Type(const Named& window, Typed key, Modifiers modifiers) = 0;
  virtual void ClickButton(const Named& window) = 0;
  virtual void RequestClose(const Named& window) = 0;
  // The inner area resized, as the user drags the frame.
  virtual void Resize(const Named& window, Size inner) = 0;
  // One click on the bar's arrow that scrolls on, as the user scrolls a line on.
  virtual void ScrollOn(const Named& window, Orientation orientation) = 0;
  virtual void DestroyFromOutside(const Named& window) = 0;
  // Another window takes the keys, the form's window loses its focus, then gets the keys back.
  virtual void ActivateAgain(const Named& window) = 0;
  // The system announces a change of the user's settings.
  virtual void ChangeSettings() = 0;
  // The user restores the application's minimised entry.
  virtual void RestoreApplication() = 0;
  // The entry's text.
  virtual std::string ApplicationTitle() = 0;
  // The system moves the window to a screen of pixels_per_inch, as it does with windows that ask
  // their size there first.
  virtual void ChangeDensity(const Named& window, int pixels_per_inch) = 0;
  // The system tells no window's frame until `hold` from now has passed, and then answers as one
  // that was held up does.
  virtual void HoldFrames(std::chrono::milliseconds hold) = 0;
  // The program is busy for a while, its loop not running.
  virtual void Busy(std::chrono::milliseconds how_long) = 0;

  // Every modal box shown so far; each is dismissed by its OK button as soon as it was seen, or
  // left open while boxes are kept open.
  virtual std::vector<SeenBox> Boxes() = 0;
  virtual void KeepBoxesOpen(bool keep) = 0;
  // Whether a box is on screen now.
  virtual bool BoxOpen() = 0;
  // What work writes to the process's standard error.
  virtual std::string StandardErrorOf(const std::function<void()>& work) = 0;
  // The executable's file name and where its image lies in memory, as the system gives them.
  virtual std::string ModuleName() = 0;
  virtual bool InImage(std::uintptr_t address) = 0;
};

// Defined by each backend's probe.
std::unique_ptr<Probe> MakeProbe();

}  // namespace velmorin::forms::contract
