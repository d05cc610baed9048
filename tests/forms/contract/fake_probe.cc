#include <algorithm>
#include <stdexcept>

#include "tests/forms/contract/probe.h"
#include "tests/forms/fake_backend.h"

// The fake seen directly: its windows are what it was told, its loop delivers what is posted,
// and its clock moves on to the next timer that is due whenever nothing else is left to do.
namespace velmorin::forms::contract {
namespace {

class FakeProbe final : public Probe {
 public:
  Backend& TheBackend() override { return backend_; }

  void Post(std::function<void()> work) override { backend_.Post(std::move(work)); }

  bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override {
    const std::uint64_t end = backend_.uptime_ms + static_cast<std::uint64_t>(timeout.count());
    while (!condition()) {
      if (!backend_.posted.empty()) {
        auto work = std::move(backend_.posted.front());
        backend_.posted.pop_front();
        work();
        continue;
      }
      fake::FakeTimer* next = nullptr;
      for (fake::FakeTimer* timer : backend_.timers) {
        if (timer->armed && timer->due <= end && (next == nullptr || timer->due < next->due)) {
          next = timer;
        }
      }
      if (next == nullptr) {
        backend_.uptime_ms = end;
        return condition();
      }
      backend_.uptime_ms = std::max(backend_.uptime_ms, next->due);
      next->Tick();
    }
    return true;
  }

  bool Shown(const TForm& form) override { return WindowOf(form).visible; }
  Rect OuterBounds(const TForm& form) override {
    const fake::FakeWindow& window = WindowOf(form);
    const Margins frame = window.frame_state == FrameState::Known ? window.frame : Margins{};
    return {window.place.x, window.place.y, window.inner.width + frame.left + frame.right,
            window.inner.height + frame.top + frame.bottom};
  }
  Size VirtualScreen() override { return backend_.virtual_screen; }
  std::vector<NativeControl> Controls(const TForm& form) override {
    std::vector<NativeControl> controls;
    for (const fake::FakeControl* control : WindowOf(form).controls) {
      controls.push_back({control->text, control->bounds});
    }
    return controls;
  }
  bool ScrollBarShown(const TForm& form, Orientation orientation) override {
    const fake::FakeWindow& window = WindowOf(form);
    return (orientation == Orientation::Horizontal ? window.horizontal : window.vertical).visible;
  }
  bool ButtonFocused(const TForm& form) override {
    const fake::FakeControl* focused = WindowOf(form).focused;
    return focused != nullptr && focused->IsButton();
  }

  void Type(const TForm& form, Typed key, Modifiers modifiers) override {
    const Key layer_key = key == Typed::Enter   ? Key::Enter
                          : key == Typed::Space ? Key::Space
                                                : Key::Other;
    Button(form).Key(layer_key, modifiers);
  }
  void ClickButton(const TForm& form) override { Button(form).Click(); }
  void RequestClose(const TForm& form) override { WindowOf(form).RequestClose(); }
  void Resize(const TForm& form, Size inner) override { WindowOf(form).Resize(inner); }
  bool DestroyFromOutside(const TForm& form) override {
    WindowOf(form).DestroyByAnotherProgram();
    return true;
  }

  std::vector<SeenBox> Boxes() override {
    std::vector<SeenBox> boxes;
    for (const fake::Box& box : backend_.boxes) boxes.push_back({box.caption, box.text});
    for (const fake::Box& box : backend_.fatal_boxes) boxes.push_back({box.caption, box.text});
    return boxes;
  }

 private:
  fake::FakeWindow& WindowOf(const TForm& form) const {
    for (fake::FakeWindow* window : backend_.windows) {
      if (window->caption == form.Caption()) return *window;
    }
    throw std::runtime_error("no window captioned " + form.Caption());
  }
  fake::FakeControl& Button(const TForm& form) const {
    for (fake::FakeControl* control : WindowOf(form).controls) {
      if (control->IsButton()) return *control;
    }
    throw std::runtime_error("no button");
  }

  fake::FakeBackend backend_;
};

}  // namespace

std::unique_ptr<Probe> MakeProbe() { return std::make_unique<FakeProbe>(); }

}  // namespace velmorin::forms::contract
