/*
 * Answers a test's questions by reading fields of a FakeBackend that the probe owns, and plays the
 * user by calling methods on that backend's windows and buttons. Tests name a window by caption,
 * and WindowOf looks it up afresh for each question or action. Nothing runs by itself: posted work
 * and timers, the late frame announcements among them, go forward inside Wait, which also moves
 * the simulated clock. A hold on frames affects windows made after HoldFrames is called, so it has
 * to come before the form's window exists.
 */
#include <algorithm>
#include <list>
#include <stdexcept>

#include "tests/forms/contract/probe.h"
#include "tests/forms/fake_backend.h"

// The fake seen directly, as its own system: its windows are what it was told, drawn by its own
// rule (every character as wide as half the font's height, its ink the font's em high), its loop
// delivers what is posted, and its clock moves on to the next timer that is due whenever nothing
// else is left to do.
namespace velmorin::forms::contract {
namespace {

// The fake system telling a window's frame once its hold is over.
class FrameTeller final : public TimerEvents {
 public:
  FrameTeller(fake::FakeBackend& backend, fake::FakeWindow& window, std::uint64_t until)
      : window_(window), timer_(backend.CreateTimer(*this)) {
    // Until the state is Known, FrameOf reports zero margins, so the probe sees a window without a
    // frame during the hold.
    window_.frame_state = FrameState::Pending;
    // The comparison keeps the unsigned subtraction from wrapping: a hold until 1300 seen at 1100
    // starts a timer of 200 ms, and one already over starts a timer of 0.
    timer_->Start(static_cast<unsigned>(until > backend.uptime_ms ? until - backend.uptime_ms : 0));
  }

 private:
  void Tick() override { window_.Framed(window_.frame); }
  fake::FakeWindow& window_;
  std::unique_ptr<TimerPeer> timer_;
};

class FakeProbe final : public Probe {
 public:
  FakeProbe() {
    // Runs for windows made during a hold; those made outside it get no teller and keep the frame
    // state the backend gave them.
    backend_.window_made = [this](fake::FakeWindow& window) {
      if (frames_held_until_ > backend_.uptime_ms) {
        tellers_.emplace_back(backend_, window, frames_held_until_);
      }
    };
  }

  std::optional<std::string> Lacks(Ability ability) override {
    switch (ability) {
      case Ability::KeepBoxesOpen:
        return "the fake's boxes are dismissed at once: it runs no loop inside them";
      case Ability::ApplicationIcon:
        return "the fake keeps no icon: it leaves SetApplicationIcon undone";
      case Ability::CodeAddresses:
        return "the fake gives no code addresses";
      case Ability::StandardError:
        return "the fake writes nowhere";
      case Ability::ApplicationEntry:
        if (!backend_.has_application_entry) return "the fake has no application entry";
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  Backend& TheBackend() override { return backend_; }

  void Post(std::function<void()> work) override { backend_.Post(std::move(work)); }

  // Checks the condition before every step, so one that holds at the start returns true with no
  // work run and no time passed. Posted work goes first, at the present time; a timer gets its
  // turn once the queue is empty. With the clock at 1000, a timeout of 500 and timers due at 1200
  // and 1700, the clock jumps to 1200 and ticks the first; if nothing else falls due it then moves
  // to 1500 and the condition is asked a last time.
  bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override {
    const std::uint64_t end = backend_.uptime_ms + static_cast<std::uint64_t>(timeout.count());
    while (!condition()) {
      if (!backend_.posted.empty()) {
        auto work = std::move(backend_.posted.front());
        // Taken off the queue before it runs, so that work which posts more, or waits itself,
        // finds the queue without it.
        backend_.posted.pop_front();
        work();
        continue;
      }
      fake::FakeTimer* next = nullptr;
      // Searched anew on each round, since a tick may start, stop or remove timers. Of two due at
      // the same time, the one listed first wins.
      for (fake::FakeTimer* timer : backend_.timers) {
        if (timer->armed && timer->due <= end && (next == nullptr || timer->due < next->due)) {
          next = timer;
        }
      }
      if (next == nullptr) {
        backend_.uptime_ms = end;
        return condition();
      }
      // After Busy a timer may be overdue: due at 1200 with the clock at 2000, it ticks at 2000,
      // as the clock must not run backwards.
      backend_.uptime_ms = std::max(backend_.uptime_ms, next->due);
      next->Tick();
    }
    return true;
  }
  std::uint64_t UptimeMs() override { return backend_.uptime_ms; }

  Size VirtualScreen() override { return backend_.virtual_screen; }
  int PixelsPerInch() override { return backend_.pixels_per_inch; }
  bool ProgramsPlaceWindows() override { return backend_.places_windows; }
  bool MayShowWindowsElsewhere() override { return false; }

  bool Shown(const Named& window) override { return WindowOf(window).visible; }
  bool Maximized(const Named& window) override {
    return WindowOf(window).visible && WindowOf(window).state == WindowState::Maximized;
  }
  std::string Caption(const Named& window) override { return WindowOf(window).caption; }
  Rect OuterBounds(const Named& window) override {
    const fake::FakeWindow& seen = WindowOf(window);
    const Margins frame = FrameOf(seen);
    // The place is the frame's outer corner and the size the inner one. With an inner size of 200
    // by 100 at (10, 20), and margins of 4 but 24 on top, this gives 208 by 128 at (10, 20), and
    // InnerBounds starts at (14, 44).
    return {seen.place.x, seen.place.y, seen.inner.width + frame.left + frame.right,
            seen.inner.height + frame.top + frame.bottom};
  }
  Rect InnerBounds(const Named& window) override {
    const fake::FakeWindow& seen = WindowOf(window);
    const Margins frame = FrameOf(seen);
    return {seen.place.x + frame.left, seen.place.y + frame.top, seen.inner.width,
            seen.inner.height};
  }
  int WindowPixelsPerInch(const Named& window) override {
    return WindowOf(window).pixels_per_inch.value_or(backend_.pixels_per_inch);
  }
  std::vector<NativeControl> Controls(const Named& window) override {
    std::vector<NativeControl> controls;
    for (const fake::FakeControl* control : WindowOf(window).controls) {
      controls.push_back({control->text, control->bounds});
    }
    return controls;
  }
  Size Ink(const Named& window, std::size_t control) override {
    // An index past the last control throws std::out_of_range.
    const fake::FakeControl& seen = *WindowOf(window).controls.at(control);
    return {fake::FakeTextWidth(seen.font, seen.text), seen.font.size};
  }
  std::string DrawnFamily(const Named& window, std::size_t control) override {
    const std::string& family = WindowOf(window).controls.at(control)->font.name;
    const auto substitute = backend_.font_substitutes.find(family);
    // One lookup only: a substitute that has a substitute of its own is not followed further.
    return substitute != backend_.font_substitutes.end() ? substitute->second : family;
  }
  NativeScrollBar ScrollBarOf(const Named& window, Orientation orientation) override {
    const fake::FakeWindow& seen = WindowOf(window);
    const ScrollBar& bar = orientation == Orientation::Horizontal ? seen.horizontal : seen.vertical;
    const Size thickness = seen.scroll_bar_thickness.value_or(backend_.scroll_bar_thickness);
    // Thickness is measured across the bar, hence the height for a horizontal bar and the width
    // for a vertical one.
    return {bar.visible,
            orientation == Orientation::Horizontal ? thickness.height : thickness.width,
            bar.position};
  }
  bool ButtonFocused(const Named& window) override {
    const fake::FakeControl* focused = WindowOf(window).focused;
    return focused != nullptr && focused->IsButton();
  }
  std::vector<NativeIcon> Icons(const Named& /*window*/) override { return {}; }

  void Type(const Named& window, Typed key, Modifiers modifiers) override {
    // Escape has no case of its own here and reaches the button as Key::Other.
    const Key layer_key = key == Typed::Enter   ? Key::Enter
                          : key == Typed::Space ? Key::Space
                                                : Key::Other;
    Button(window).Key(layer_key, modifiers);
  }
  void ClickButton(const Named& window) override { Button(window).Click(); }
  void RequestClose(const Named& window) override { WindowOf(window).RequestClose(); }
  void Resize(const Named& window, Size inner) override { WindowOf(window).Resize(inner); }
  // As a user's click on the arrow: a line of 16 pixels on from where the bar stands.
  void ScrollOn(const Named& window, Orientation orientation) override {
    fake::FakeWindow& seen = WindowOf(window);
    const ScrollBar& bar = orientation == Orientation::Horizontal ? seen.horizontal : seen.vertical;
    // Stops at the last full page: with a range of 500, a page of 200 and the bar at 290, the
    // target is 300, not 306.
    seen.Scroll(orientation, std::min(bar.position + 16, bar.range - bar.page));
  }
  void DestroyFromOutside(const Named& window) override {
    WindowOf(window).DestroyByAnotherProgram();
  }
  void ActivateAgain(const Named& window) override {
    // Cleared first, so that a focused button seen afterwards owes its focus to the activation and
    // not to what was there before.
    WindowOf(window).focused = nullptr;
    WindowOf(window).Activate();
  }
  void ChangeSettings() override {
    if (backend_.application_events != nullptr) backend_.application_events->SettingsChanged();
  }
  void RestoreApplication() override {
    if (backend_.application_events != nullptr) backend_.application_events->Restored();
  }
  std::string ApplicationTitle() override { return backend_.application_title; }
  void ChangeDensity(const Named& window, int pixels_per_inch) override {
    WindowOf(window).ChangeDensity(pixels_per_inch);
  }
  void HoldFrames(std::chrono::milliseconds hold) override {
    // Dropping the tellers also drops their timers, so an earlier hold announces no more frames. A
    // hold of zero ends holding, because the constructor's hook asks for an end later than the
    // present.
    tellers_.clear();
    frames_held_until_ = backend_.uptime_ms + static_cast<std::uint64_t>(hold.count());
  }
  void Busy(std::chrono::milliseconds how_long) override {
    // Only the clock moves; posted work and timers that fell due meanwhile stay until the next
    // Wait.
    backend_.uptime_ms += static_cast<std::uint64_t>(how_long.count());
  }

  std::vector<SeenBox> Boxes() override {
    std::vector<SeenBox> boxes;
    for (const fake::Box& box : backend_.boxes) boxes.push_back({box.caption, box.text});
    // Fatal boxes follow all the ordinary ones, whatever order they were shown in.
    for (const fake::Box& box : backend_.fatal_boxes) boxes.push_back({box.caption, box.text});
    return boxes;
  }
  void KeepBoxesOpen(bool /*keep*/) override {}
  bool BoxOpen() override { return false; }
  std::string StandardErrorOf(const std::function<void()>& work) override {
    // The work still has to run for its other effects, though there is no output to return.
    work();
    return {};
  }
  std::string ModuleName() override { return backend_.module_name; }
  bool InImage(std::uintptr_t /*address*/) override { return false; }

 private:
  static Margins FrameOf(const fake::FakeWindow& window) {
    return window.frame_state == FrameState::Known ? window.frame : Margins{};
  }
  fake::FakeWindow& WindowOf(const Named& window) const {
    for (fake::FakeWindow* seen : backend_.windows) {
      // The first match wins, so windows that share a caption cannot be told apart.
      if (seen->caption == window.caption) return *seen;
    }
    throw std::runtime_error("no window captioned " + window.caption);
  }
  fake::FakeControl& Button(const Named& window) const {
    for (fake::FakeControl* control : WindowOf(window).controls) {
      // Typing and clicking go to the first button in the window's list, whichever control has the
      // focus.
      if (control->IsButton()) return *control;
    }
    throw std::runtime_error("no button");
  }

  // Declared before the tellers and so destroyed after them: their timers go while the backend
  // that made them still exists.
  fake::FakeBackend backend_;
  std::uint64_t frames_held_until_ = 0;
  // A list, because each timer was given a reference to its teller, which must stay at one address
  // as others are added.
  std::list<FrameTeller> tellers_;
};

}  // namespace

std::unique_ptr<Probe> MakeProbe() { return std::make_unique<FakeProbe>(); }

}  // namespace velmorin::forms::contract
