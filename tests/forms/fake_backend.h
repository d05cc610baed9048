#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/backend.h"

// A backend that draws nothing: it records what the form layer asks of it and lets a test
// deliver events, so that the shared behaviour can be checked without a display.
namespace velmorin::forms::fake {

class FakeWindow;

// Every character as wide as half the font's height.
inline int FakeTextWidth(const TFont& font, const std::string& text) {
  return static_cast<int>(text.size()) * font.size / 2;
}

// What a label's or a button's peer was told, and the events it can deliver.
class FakeControl {
 public:
  FakeControl(FakeWindow& window, ButtonEvents* events) : window_(window), events_(events) {}
  FakeControl(const FakeControl&) = delete;
  FakeControl& operator=(const FakeControl&) = delete;
  virtual ~FakeControl();

  // Events, as the native control would deliver them.
  void Click() { events_->Clicked(); }
  bool Key(Key key, Modifiers modifiers = {}) { return events_->KeyPressed(key, modifiers); }

  bool IsButton() const { return events_ != nullptr; }

  Rect bounds;
  std::string text;
  TFont font;
  // Every text the control held while its window was visible.
  std::vector<std::string> texts_on_screen;
  // Every text that was on screen, even for a moment, in a box too narrow for it. Like the Win32
  // labels, which draw a new text at once and a new font at the next paint, a text is drawn as it
  // is set and whenever the box changes.
  std::vector<std::string> clipped_on_screen;

 protected:
  void Text(const std::string& new_text);
  void Bounds(const Rect& new_bounds);
  void Focus();

 private:
  FakeWindow& window_;
  ButtonEvents* events_;
};

// Records the calls every control peer takes.
template <class Peer>
class FakePeer : public Peer, public FakeControl {
 public:
  using FakeControl::FakeControl;
  void SetBounds(const Rect& new_bounds) override { Bounds(new_bounds); }
  void SetText(const std::string& new_text) override { Text(new_text); }
  void SetFont(const TFont& new_font) override { font = new_font; }
};

using FakeLabel = FakePeer<LabelPeer>;

class FakeButton final : public FakePeer<ButtonPeer> {
 public:
  using FakePeer::FakePeer;
  void SetFocus() override { Focus(); }
};

class FakeWindow : public WindowPeer {
 public:
  FakeWindow(WindowEvents& events, std::vector<FakeWindow*>& registry, Size screen)
      : events_(events), registry_(registry), screen_(screen) {
    registry_.push_back(this);
  }
  // Controls still alive would touch this window when destroyed: AddressSanitizer tells.
  ~FakeWindow() override { std::erase(registry_, this); }

  void SetCaption(const std::string& new_caption) override { caption = new_caption; }
  void SetInnerSize(Size new_inner) override {
    inner = new_inner;
    ++inner_sizes_set;
  }
  WindowFrame Frame() const override {
    return {frame_state, frame_state == FrameState::Known ? frame : Margins{}};
  }
  void MoveTo(Point outer) override {
    place = outer;
    ++moves;
  }
  // Maximised, the window fills the screen with its frame, and tells its new size.
  void Show(WindowState new_state) override {
    visible = true;
    const bool maximizing = new_state == WindowState::Maximized && state != new_state;
    state = new_state;
    for (FakeControl* control : controls) control->texts_on_screen.push_back(control->text);
    if (maximizing) {
      place = {0, 0};
      Resize({screen_.width - frame.left - frame.right, screen_.height - frame.top - frame.bottom});
    }
  }
  void Hide() override { visible = false; }
  void SetScrollBars(const ScrollBar& h, const ScrollBar& v) override {
    horizontal = h;
    vertical = v;
  }
  std::unique_ptr<LabelPeer> CreateLabel() override {
    auto label = std::make_unique<FakeLabel>(*this, nullptr);
    controls.push_back(label.get());
    return label;
  }
  std::unique_ptr<ButtonPeer> CreateButton(ButtonEvents& events) override {
    auto button = std::make_unique<FakeButton>(*this, &events);
    controls.push_back(button.get());
    return button;
  }
  std::optional<int> PixelsPerInch() const override { return pixels_per_inch; }
  std::optional<Size> ScrollBarThickness() const override { return scroll_bar_thickness; }

  // Events, as the system would deliver them.
  void RequestClose() { events_.CloseRequested(); }
  void DestroyByAnotherProgram() { events_.Destroyed(); }
  void Resize(Size new_inner) {
    inner = new_inner;
    events_.Resized(new_inner);
  }
  void Scroll(Orientation orientation, int position) { events_.Scrolled(orientation, position); }
  void Activate() { events_.Activated(); }
  // The system tells the frame (at last, or anew).
  void Framed(Margins new_frame) {
    frame = new_frame;
    frame_state = FrameState::Known;
    events_.FrameChanged(new_frame);
  }
  // The system shows the window at outer, where it may have put it on its own.
  void AppearAt(Point outer) {
    place = outer;
    events_.ShownAt(outer);
  }
  // Moved to a screen of another density, where the scroll bars may have another thickness. As
  // Windows 10 does, the system first asks the size the window wants there, and gives it that;
  // the answer is returned.
  Size ChangeDensity(int new_pixels_per_inch, std::optional<Size> thickness = std::nullopt) {
    const Size answer = AskSize(new_pixels_per_inch);
    MoveToDensity(new_pixels_per_inch, answer, thickness);
    return answer;
  }
  // What the window answers when the system asks its size at a density (Windows 10 asks before
  // it moves a window to a screen of another density).
  Size AskSize(int new_pixels_per_inch) { return events_.InnerSizeFor(new_pixels_per_inch); }
  // The same where the system chooses the new size by itself.
  void MoveToDensity(int new_pixels_per_inch, Size new_inner,
                     std::optional<Size> thickness = std::nullopt) {
    pixels_per_inch = new_pixels_per_inch;
    scroll_bar_thickness = thickness;
    inner = new_inner;
    events_.DensityChanged(new_pixels_per_inch, new_inner);
  }

  FakeControl* Control(std::size_t index) const { return controls.at(index); }

  std::string caption;
  Size inner;
  int inner_sizes_set = 0;
  // The frame, and how far the system has told it: Pending and Untold until Framed.
  Margins frame{8, 31, 8, 8};
  FrameState frame_state = FrameState::Known;
  Point place;
  int moves = 0;
  bool visible = false;
  WindowState state = WindowState::Normal;
  ScrollBar horizontal;
  ScrollBar vertical;
  std::vector<FakeControl*> controls;  // in creation (stacking) order
  FakeControl* focused = nullptr;
  // The window's own density and scroll bars; nothing: the backend's.
  std::optional<int> pixels_per_inch;
  std::optional<Size> scroll_bar_thickness;

 private:
  WindowEvents& events_;
  std::vector<FakeWindow*>& registry_;
  Size screen_;
};

inline FakeControl::~FakeControl() {
  std::erase(window_.controls, this);
  if (window_.focused == this) window_.focused = nullptr;
}

inline void FakeControl::Text(const std::string& new_text) {
  text = new_text;
  if (!window_.visible) return;
  texts_on_screen.push_back(text);
  if (FakeTextWidth(font, text) > bounds.width) clipped_on_screen.push_back(text);
}

inline void FakeControl::Bounds(const Rect& new_bounds) {
  bounds = new_bounds;
  if (window_.visible && FakeTextWidth(font, text) > bounds.width) {
    clipped_on_screen.push_back(text);
  }
}

inline void FakeControl::Focus() { window_.focused = this; }

// A one-shot timer: it ticks when a test says so, and is then no longer armed.
class FakeTimer : public TimerPeer {
 public:
  FakeTimer(TimerEvents& events, bool refuse_arming, const std::uint64_t& uptime_ms,
            std::vector<FakeTimer*>& registry)
      : refuse(refuse_arming), events_(events), uptime_ms_(uptime_ms), registry_(registry) {
    registry_.push_back(this);
  }
  ~FakeTimer() override { std::erase(registry_, this); }

  bool Start(unsigned wait_ms) override {
    armed = !refuse;
    if (armed) {
      waits.push_back(wait_ms);
      due = uptime_ms_ + wait_ms;
    }
    return armed;
  }
  void Stop() override { armed = false; }

  void Tick() {
    armed = false;
    events_.Tick();
  }

  // Whether the system refuses to arm it (a test may change it at any time).
  bool refuse;
  bool armed = false;
  // Every wait it was armed for, in order, and when by the uptime clock it is due.
  std::vector<unsigned> waits;
  std::uint64_t due = 0;

 private:
  TimerEvents& events_;
  const std::uint64_t& uptime_ms_;
  std::vector<FakeTimer*>& registry_;
};

struct Box {
  std::string caption;
  std::string text;
  bool operator==(const Box&) const = default;
};

class FakeBackend : public Backend {
 public:
  std::unique_ptr<WindowPeer> CreateWindow(WindowEvents& events) override {
    auto window = std::make_unique<FakeWindow>(events, windows, virtual_screen);
    window->pixels_per_inch = window_pixels_per_inch;
    if (window_made) window_made(*window);
    return window;
  }
  std::unique_ptr<TimerPeer> CreateTimer(TimerEvents& events) override {
    return std::make_unique<FakeTimer>(events, refuse_timers, uptime_ms, timers);
  }
  int PixelsPerInch() const override { return pixels_per_inch; }
  int LineHeight(const TFont& font) const override { return line_height(font); }
  Size TextExtent(const TFont& font, const std::string& text) const override {
    return {FakeTextWidth(font, text), LineHeight(font)};
  }
  std::uint64_t UptimeMs() const override { return uptime_ms; }
  Size VirtualScreenSize() const override { return virtual_screen; }
  void SubstituteFont(const std::string& family, const std::string& substitute) override {
    font_substitutes[family] = substitute;
  }
  Size ScrollBarThickness() const override { return scroll_bar_thickness; }
  bool PlacesWindows() const override { return places_windows; }
  WindowState LaunchState() const override { return launch_state; }
  bool StartMinimized() override {
    started_minimized = has_application_entry;
    return has_application_entry;
  }
  void SetApplicationTitle(const std::string& title) override { application_title = title; }

  // Delivers the posted events in order until Quit or until none is left.
  void RunLoop(ApplicationEvents& application) override {
    application_events = &application;
    ++loops;
    while (!quitting_ && !posted.empty()) {
      auto event = std::move(posted.front());
      posted.pop_front();
      event();
    }
    quitting_ = false;
    application_events = nullptr;
  }
  void Quit() override { quitting_ = true; }
  void ErrorBox(const std::string& caption, const std::string& text) override {
    boxes.push_back({caption, text});
  }
  void FatalErrorBox(const std::string& caption, const std::string& text) override {
    fatal_boxes.push_back({caption, text});
  }
  std::string ModuleName() const override { return module_name; }
  std::optional<std::uintptr_t> CodeAddress(const void* address) const override {
    if (!gives_addresses) return std::nullopt;
    return reinterpret_cast<std::uintptr_t>(address);
  }

  void Post(std::function<void()> event) { posted.push_back(std::move(event)); }
  FakeWindow& Window(std::size_t index = 0) const { return *windows.at(index); }
  FakeTimer& Timer(std::size_t index = 0) const { return *timers.at(index); }

  // Settings a test may change before the forms are made.
  int pixels_per_inch = 96;
  std::optional<int> window_pixels_per_inch;  // the screen new windows open on, where it differs
  std::function<int(const TFont&)> line_height = [](const TFont& font) { return font.size + 2; };
  std::uint64_t uptime_ms = 0;
  Size virtual_screen{1920, 1080};
  Size scroll_bar_thickness{17, 17};
  WindowState launch_state = WindowState::Normal;
  bool has_application_entry = true;
  bool refuse_timers = false;
  bool gives_addresses = false;
  bool places_windows = true;
  std::string module_name = "velmorin";
  // Runs on every window as it is made.
  std::function<void(FakeWindow&)> window_made;

  // What the layer did.
  std::vector<FakeWindow*> windows;
  std::vector<FakeTimer*> timers;
  std::string application_title;
  std::map<std::string, std::string> font_substitutes;
  bool started_minimized = false;
  std::deque<std::function<void()>> posted;
  ApplicationEvents* application_events = nullptr;
  int loops = 0;
  std::vector<Box> boxes;
  std::vector<Box> fatal_boxes;

 private:
  bool quitting_ = false;
};

}  // namespace velmorin::forms::fake
