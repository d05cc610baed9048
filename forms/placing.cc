// Placing a form's window, as states and events. "Places" is whether the system lets a program
// place its windows (Windowing::PlacesWindows); where it does not, the layer never moves a window
// and shows it at once: the system puts it where it wants.
//
//   state    event                                      what the layer does           next
//   -------  -----------------------------------------  ----------------------------  -------
//   Hidden   laid out                                   MoveTo(design place)          Hidden
//   Hidden   first Show, not centred                    Show                          Shown
//   Hidden   first Show, centred, frame Known           centre by it, Show            Shown
//   Hidden   first Show, centred, frame Untold          centre without it, Show       Shown*
//   Hidden   first Show, centred, frame Pending         centre without it, hold       Holding
//   Holding  FrameChanged                               centre by it, Show            Shown
//   Holding  the hold ends (kFrameWait)                 Show                          Shown*
//   Holding  Show                                       keep the new state            Holding
//   Holding  Hide                                       end the hold                  Hidden
//   Shown*   FrameChanged                               centre by it, once            Shown
//   Shown    FrameChanged                               nothing                       Shown
//   Shown    ShownAt elsewhere than a place given       MoveTo(the place) again       Shown
//            while the window was off screen, and
//            not shown maximised since
//   Shown    Hide                                       Hide                          Hidden
//   Hidden   a later Show                               Show, where it was            Shown
//
// Shown* is Shown with the frame still to come: the window is centred again when it is told.
#include "forms/placing.h"

#include <chrono>
#include <utility>

#include "forms/layout.h"

namespace velmorin::forms {
namespace {

// How long the first showing waits for a frame the system was asked for. Shown before the answer,
// the window would be mapped a frame's thickness off and then moved: an X11 window manager held up
// for up to 100 ms at the program's start did that to 16 of 30 windows, and to none with the wait.
constexpr std::chrono::milliseconds kFrameWait{200};

}  // namespace

Placing::Placing(Backend& backend, WindowPeer& peer, std::function<void()> shown)
    : backend_(backend), peer_(peer), shown_(std::move(shown)) {}

Placing::~Placing() {
  if (hold_) hold_->Stop();
}

void Placing::PlaceAtDesign(Point design) {
  place_ = design;
  if (backend_.PlacesWindows()) MoveTo(place_);
}

void Placing::Show(WindowState state, bool centre, Size inner) {
  show_state_ = state;
  if (state_ == State::Holding) return;
  if (!std::exchange(shown_before_, true) && centre && backend_.PlacesWindows()) {
    const WindowFrame frame = peer_.Frame();
    CenterOnDesktop(frame.state == FrameState::Known ? frame.margins : Margins{}, inner);
    center_when_framed_ = frame.state != FrameState::Known;
    if (frame.state == FrameState::Pending) {
      if (!hold_) hold_ = backend_.CreateTimer(*this);
      // A system that gives no timer shows the window without waiting.
      if (hold_->Start(static_cast<unsigned>(kFrameWait.count()))) {
        state_ = State::Holding;
        return;
      }
    }
  }
  ShowNow();
}

void Placing::Hide() {
  if (state_ == State::Holding) hold_->Stop();
  if (state_ == State::Shown) peer_.Hide();
  state_ = State::Hidden;
  on_screen_ = false;
}

void Placing::FrameChanged(Margins frame, Size inner) {
  if (!std::exchange(center_when_framed_, false)) return;
  CenterOnDesktop(frame, inner);
  if (state_ == State::Holding) {
    hold_->Stop();
    ShowNow();
  }
}

// An X11 window manager may map a window elsewhere than it was put while it was not mapped yet;
// without this, about 1 start in 6 under a manager held up at the program's start stayed there.
// A maximised window is where the system puts it, and stays so.
void Placing::ShownAt(Point outer) {
  on_screen_ = true;
  if (std::exchange(place_unconfirmed_, false) && show_state_ == WindowState::Normal &&
      outer != place_) {
    MoveTo(place_);
  }
}

void Placing::Tick() {
  if (state_ == State::Holding) ShowNow();
}

void Placing::MoveTo(Point outer) {
  if (!on_screen_) place_unconfirmed_ = true;
  peer_.MoveTo(outer);
}

void Placing::CenterOnDesktop(Margins frame, Size inner) {
  const Size outer{inner.width + frame.left + frame.right, inner.height + frame.top + frame.bottom};
  place_ = DesktopCenter(backend_.VirtualScreenSize(), outer);
  MoveTo(place_);
}

void Placing::ShowNow() {
  state_ = State::Shown;
  peer_.Show(show_state_);
  if (shown_) shown_();
}

}  // namespace velmorin::forms
