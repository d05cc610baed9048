#include "forms/qt/qt_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <utility>

namespace velmorin::forms::qt {
namespace {

// How long a window waits to be shown for the window manager's answer: a manager that offers it
// answers at once unless it is busy, and while busy it would not map the window either.
constexpr std::chrono::milliseconds kFrameAnswerWait{200};

Margins FrameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

void Apply(QScrollBar& bar, const ScrollBar& state) {
  const QSignalBlocker quiet(&bar);
  bar.setRange(0, std::max(0, state.range - state.page));
  bar.setPageStep(state.page);
  bar.setValue(state.position);
  bar.setVisible(state.visible);
}

}  // namespace

NativeWindow::NativeWindow(WindowEvents& events) : events_(events) {
  // The classic dialog colour: the palette's button face, following changes of the theme.
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  viewport_ = new QWidget(this);
  LayOut();
}

void NativeWindow::SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) {
  UpdateBar(horizontal_, Orientation::Horizontal, horizontal);
  UpdateBar(vertical_, Orientation::Vertical, vertical);
  LayOut();
}

// A scroll bar is made the first time it is shown: most windows never need one, and one that is
// hidden still costs time at start and a place in what a screen reader walks through.
void NativeWindow::UpdateBar(QScrollBar*& bar, Orientation orientation, const ScrollBar& state) {
  if (bar == nullptr) {
    if (!state.visible) return;
    bar = new QScrollBar(orientation == Orientation::Horizontal ? Qt::Horizontal : Qt::Vertical,
                         this);
    bar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(bar, &QScrollBar::valueChanged,
                     [this, orientation](int value) { events_.Scrolled(orientation, value); });
  }
  Apply(*bar, state);
}

void NativeWindow::closeEvent(QCloseEvent* event) {
  event->ignore();  // the layer decides what closing means
  events_.CloseRequested();
}

void NativeWindow::resizeEvent(QResizeEvent* /*event*/) {
  LayOut();
  events_.Resized({width(), height()});
}

void NativeWindow::moveEvent(QMoveEvent* /*event*/) { ReportFrame(); }

void NativeWindow::showEvent(QShowEvent* /*event*/) { ReportFrame(); }

void NativeWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) events_.Activated();
  QWidget::changeEvent(event);
}

// The answer to the request for the frame, or a later change of it. The layer places the window
// with it before the window is shown.
void NativeWindow::FrameExtentsChanged() {
  stated_frame_ = FrameExtents(*this);
  ReportFrame();
  frame_asked_ = false;
  ShowWaiting();
}

// The window manager has placed the window, maybe where the layer had not put it: it placed it
// before it knew the frame the layer's place was worked out with, or before it saw that place.
void NativeWindow::Mapped() {
  mapped_ = true;
  const std::optional<Point> wanted = std::exchange(place_until_mapped_, std::nullopt);
  QWindow* native = windowHandle();
  if (wanted && native != nullptr && native->framePosition() != QPoint(wanted->x, wanted->y)) {
    native->setFramePosition({wanted->x, wanted->y});
  }
}

void NativeWindow::hideEvent(QHideEvent* /*event*/) { mapped_ = false; }

// Gone for good: nothing of it can be shown again.
void NativeWindow::DestroyedByAnotherClient() { events_.Destroyed(); }

// The manager usually answers while the program is still laying the window out, long before the
// loop would deliver the answer: one look at the property then saves showing the window late.
Margins NativeWindow::Frame() {
  if (frame_asked_) {
    if (std::optional<Margins> stated = FrameExtents(*this)) {
      stated_frame_ = stated;
      frame_asked_ = false;
    }
  }
  return stated_frame_.value_or(FrameOf(*this));
}

void NativeWindow::MoveFrameTo(Point outer) {
  // The window manager is asked to put its frame, whatever it is, at outer: the window's gravity
  // is north-west (it was first placed by its frame), so the manager takes the position asked for
  // as the frame's, framed or not yet. Placing the inner area instead would need the frame as Qt
  // knows it, which Qt does not until the manager has framed the window: a window placed while
  // the manager was busy would end up a frame's thickness off.
  if (QWindow* native = windowHandle()) {
    native->setFramePosition({outer.x, outer.y});
  } else {
    move(outer.x, outer.y);
  }
  place_until_mapped_.reset();
  if (!mapped_) place_until_mapped_ = outer;
  // The native window is made once the window has its first place, which its frame is then put
  // at, and before the icon is set: the window manager answers the request without reading it.
  if (!frame_requested_) {
    frame_requested_ = true;
    frame_asked_ = RequestFrameExtents(*this);
  }
}

void NativeWindow::ShowIn(WindowState state) {
  const bool first = !waiting_show_;
  waiting_show_ = state;
  if (!frame_asked_) {
    ShowWaiting();
  } else if (first) {
    QTimer::singleShot(kFrameAnswerWait, this, [this] {
      frame_asked_ = false;
      ShowWaiting();
    });
  }
}

void NativeWindow::HideNow() {
  waiting_show_.reset();
  hide();
}

void NativeWindow::ShowWaiting() {
  if (!waiting_show_) return;
  const WindowState state = *waiting_show_;
  waiting_show_.reset();
  switch (state) {
    case WindowState::Normal:
      showNormal();
      break;
    case WindowState::Maximized:
      showMaximized();
      break;
    case WindowState::Minimized:
      showMinimized();
      break;
  }
  // The request to map goes out now, not when the loop next waits: the window manager takes a
  // while to frame and map a window, and can start on it while the loop draws.
  SendRequestsNow();
}

void NativeWindow::ReportFrame() {
  const Margins frame = stated_frame_.value_or(FrameOf(*this));
  if (frame == frame_) return;
  frame_ = frame;
  events_.FrameChanged(frame);
}

void NativeWindow::LayOut() {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const auto shown = [this](const QScrollBar* bar) {
    return bar != nullptr && bar->isVisibleTo(this);
  };
  const int v_width = shown(vertical_) ? extent : 0;
  const int h_height = shown(horizontal_) ? extent : 0;
  viewport_->setGeometry(0, 0, std::max(0, width() - v_width), std::max(0, height() - h_height));
  if (horizontal_ != nullptr) {
    horizontal_->setGeometry(0, height() - extent, std::max(0, width() - v_width), extent);
  }
  if (vertical_ != nullptr) {
    vertical_->setGeometry(width() - extent, 0, extent, std::max(0, height() - h_height));
  }
}

QtWindow::QtWindow(WindowEvents& events, const QIcon& icon)
    : window_(std::make_unique<NativeWindow>(events)), icon_(icon) {}

// Every size the program carries: the desktop picks the one it shows at each place.
void QtWindow::SetIcon() {
  if (!icon_.isNull()) window_->setWindowIcon(icon_);
}

}  // namespace velmorin::forms::qt
