#pragma once

#include <functional>
#include <memory>

#include "forms/backend.h"

// Where a form's window goes and when it is first shown: the layer's one rule for placing, drawn
// as states and events in placing.cc. The backend only tells facts (the frame as far as it is
// told, where the window appeared, whether the system lets a program place its windows) and puts
// the window where it is told.
namespace velmorin::forms {

class Placing final : private TimerEvents {
 public:
  // shown: runs each time the window has been shown.
  Placing(Backend& backend, WindowPeer& peer, std::function<void()> shown);
  ~Placing() override;
  Placing(const Placing&) = delete;
  Placing& operator=(const Placing&) = delete;

  // The outer top-left corner as the layer last set it.
  Point Place() const { return place_; }
  // The design place, before the layout is made: the system can frame the window meanwhile.
  void PlaceAtDesign(Point design);
  // Shows the window in state; at the first showing, with centre, its outer frame is centred on
  // the virtual screen first. inner: the inner area the layer gives it.
  void Show(WindowState state, bool centre, Size inner);
  void Hide();

  // The backend's facts, as the window's events report them.
  void FrameChanged(Margins frame, Size inner);
  void ShownAt(Point outer);

 private:
  enum class State { Hidden, Holding, Shown };

  void Tick() override;
  void MoveTo(Point outer);
  void CenterOnDesktop(Margins frame, Size inner);
  void ShowNow();

  Backend& backend_;
  WindowPeer& peer_;
  std::function<void()> shown_;
  std::unique_ptr<TimerPeer> hold_;

  State state_ = State::Hidden;
  WindowState show_state_ = WindowState::Normal;
  Point place_;
  bool shown_before_ = false;
  // Centred without the frame, which the backend tells later: centred again, once, with it.
  bool center_when_framed_ = false;
  // Put somewhere while it was not on screen: where it appears is checked.
  bool place_unconfirmed_ = false;
  bool on_screen_ = false;
};

}  // namespace velmorin::forms
