#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/backend.h"
#include "forms/form.h"

// How the contract's tests act on one backend and look at what it shows, each in the system's
// own way: one probe per backend, linked into its own run of the same tests.
namespace velmorin::forms::contract {

// A key as the user types it.
enum class Typed { Enter, Space, Escape };

// A control as the system shows it.
struct NativeControl {
  std::string text;
  Rect bounds;  // in the window's viewport
};

struct SeenBox {
  std::string caption;
  std::string text;
  bool operator==(const SeenBox&) const = default;
};

class Probe {
 public:
  virtual ~Probe() = default;

  virtual Backend& TheBackend() = 0;
  // Runs work inside the loop, once it runs, after what is queued already.
  virtual void Post(std::function<void()> work) = 0;
  // Lets the loop work until condition holds or timeout passes (the fake's own clock, on the
  // fake); whether it holds.
  virtual bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout) = 0;

  // The form's window as the system shows it.
  virtual bool Shown(const TForm& form) = 0;
  // Frame included, from the virtual screen's top-left corner.
  virtual Rect OuterBounds(const TForm& form) = 0;
  virtual Size VirtualScreen() = 0;
  // In stacking order.
  virtual std::vector<NativeControl> Controls(const TForm& form) = 0;
  virtual bool ScrollBarShown(const TForm& form, Orientation orientation) = 0;
  virtual bool ButtonFocused(const TForm& form) = 0;

  // What a user does, or another program.
  virtual void Type(const TForm& form, Typed key, Modifiers modifiers) = 0;
  virtual void ClickButton(const TForm& form) = 0;
  virtual void RequestClose(const TForm& form) = 0;
  virtual void Resize(const TForm& form, Size inner) = 0;
  // False where the system lets no other program destroy a window.
  virtual bool DestroyFromOutside(const TForm& form) = 0;

  // Every modal box shown so far, each dismissed by its OK button as soon as it was seen.
  virtual std::vector<SeenBox> Boxes() = 0;
};

// Defined by each backend's probe.
std::unique_ptr<Probe> MakeProbe();

}  // namespace velmorin::forms::contract
