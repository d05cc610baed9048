#include "forms/qt/qt_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace velmorin::forms::qt {
namespace {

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
  // On X11 the window manager is asked for its frame as soon as the window exists: it answers
  // while the controls are made and measured, and the window need not wait for it to show.
  if (OnX11()) AskForFrame();
}

// The native window is made at the latest with the first place, before the icon is set: the
// window manager answers without reading the icon. Until it is made, Qt knows no frame at all,
// not even one of its own drawing.
void NativeWindow::AskForFrame() {
  if (frame_request_ != FrameRequest::NotSent) return;
  winId();
  frame_request_ = RequestFrameExtents(*this) ? FrameRequest::Awaited : FrameRequest::NotOffered;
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

// A native window made already (on X11 with the window, elsewhere by the first place) is placed
// again with its new size: a hidden widget would keep the size to itself, and resizing the native
// window alone would place it by its inner corner, whatever the frame.
void NativeWindow::SetInnerSize(Size inner) {
  size_ = inner;
  resize(inner.width, inner.height);
  if (windowHandle() != nullptr && place_) MoveFrameTo(*place_);
}

// Until the window is mapped, X may still report the size it was made with: a window manager
// that is held up has yet to grant the layer's own size, and may frame the window before it does.
void NativeWindow::resizeEvent(QResizeEvent* /*event*/) {
  LayOut();
  if (!OnX11() || mapped_) ReportSize();
}

void NativeWindow::moveEvent(QMoveEvent* /*event*/) { ReportFrame(); }

void NativeWindow::showEvent(QShowEvent* /*event*/) { ReportFrame(); }

void NativeWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) events_.Activated();
  QWidget::changeEvent(event);
}

// The answer to the request for the frame, or a later change of it.
void NativeWindow::FrameExtentsChanged() {
  TakeStatedFrame();
  ReportFrame();
}

// Held up, openbox first states a frame of nothing, then the real one just before it maps the
// window: before the window is mapped, nothing is no answer.
void NativeWindow::TakeStatedFrame() {
  const std::optional<Margins> stated = FrameExtents(*this);
  if (!mapped_ && stated == Margins{}) return;
  stated_frame_ = stated;
  if (stated && frame_request_ == FrameRequest::Awaited) frame_request_ = FrameRequest::Answered;
}

// The window manager has placed and framed the window: where, Qt knows by its frame now.
void NativeWindow::Mapped() {
  mapped_ = true;
  if (const QWindow* native = windowHandle()) {
    const QPoint outer = native->framePosition();
    events_.ShownAt({outer.x(), outer.y()});
  }
  ReportSize();
  ReportFrame();
}

void NativeWindow::hideEvent(QHideEvent* /*event*/) { mapped_ = false; }

// Gone for good: nothing of it can be shown again.
void NativeWindow::DestroyedByAnotherClient() { events_.Destroyed(); }

// On X11 the window manager frames a window only when it maps it. One that offers to tell its
// frame beforehand does so when asked (Pending); the manager usually answers while the program is
// still laying the window out, long before the loop would deliver the answer, so one look at the
// property then saves waiting for it. Any other frame is Qt's, which is a guess of none on X11
// until the window is mapped.
WindowFrame NativeWindow::Frame() {
  if (frame_request_ == FrameRequest::Awaited) TakeStatedFrame();
  if (stated_frame_) return {FrameState::Known, *stated_frame_};
  if (frame_request_ == FrameRequest::Awaited) return {FrameState::Pending, {}};
  if (OnX11() && !mapped_) return {FrameState::Untold, {}};
  return {FrameState::Known, FrameOf(*this)};
}

// With the frame known, the inner area goes inside it, and the window manager frames it where it
// is (Qt's static gravity): the frame lands at outer. Without, the manager is asked to put its
// frame, whatever it turns out to be, at outer (north-west gravity), so that it never lies above
// or left of it; the native window is given the widget's geometry too, or showing the widget
// would place the window again by its inner area.
void NativeWindow::MoveFrameTo(Point outer) {
  AskForFrame();
  place_ = outer;
  const WindowFrame frame = Frame();
  // By the size the layer knows, not Qt's: before mapping, that may be one X has not caught up on,
  // and asking for it again would keep it.
  const Size inner = size_.value_or(Size{width(), height()});
  const QRect area(outer.x + frame.margins.left, outer.y + frame.margins.top, inner.width,
                   inner.height);
  // The native window first, in one request: where only the place changes, the widget moves it
  // alone, with the size it last had from X, and a window manager held up tells the size the
  // window was made with (Qt's 640x480) before it grants the layer's.
  if (QWindow* native = windowHandle()) native->setGeometry(area);
  setGeometry(area);
  if (frame.state != FrameState::Known && windowHandle() != nullptr) {
    windowHandle()->setFramePosition({outer.x, outer.y});
  }
}

void NativeWindow::ShowIn(WindowState state, const QIcon& icon) {
  if (!std::exchange(shown_, true)) {
    if (!icon.isNull()) setWindowIcon(icon);
    // Before its first mapping, X may have told the window the place and size it was made with:
    // a window manager held up tells them before it grants the layer's. Shown so, the window
    // would ask for them again; it is put where the layer put it first.
    if (state == WindowState::Normal && place_) MoveFrameTo(*place_);
  }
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

void NativeWindow::ReportSize() {
  const Size inner{width(), height()};
  if (inner == size_) return;
  size_ = inner;
  events_.Resized(inner);
}

void NativeWindow::ReportFrame() {
  const WindowFrame frame = Frame();
  if (frame.state != FrameState::Known || frame.margins == frame_) return;
  frame_ = frame.margins;
  events_.FrameChanged(frame.margins);
}

// The controls lie on the window itself, under the bars and the corner between them, which hide
// whatever of them reaches past the viewport: a widget of its own to hold them would be one more
// level for a screen reader to walk through, with nothing in it to read.
void NativeWindow::LayOut() {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const auto shown = [this](const QScrollBar* bar) {
    return bar != nullptr && bar->isVisibleTo(this);
  };
  const int v_width = shown(vertical_) ? extent : 0;
  const int h_height = shown(horizontal_) ? extent : 0;
  if (horizontal_ != nullptr) {
    horizontal_->setGeometry(0, height() - extent, std::max(0, width() - v_width), extent);
  }
  if (vertical_ != nullptr) {
    vertical_->setGeometry(width() - extent, 0, extent, std::max(0, height() - h_height));
  }
  const bool corner = v_width > 0 && h_height > 0;
  if (corner && corner_ == nullptr) {
    corner_ = new QWidget(this);
    corner_->setBackgroundRole(QPalette::Button);
    corner_->setAutoFillBackground(true);
  }
  if (corner_ != nullptr) {
    corner_->setGeometry(width() - extent, height() - extent, extent, extent);
    corner_->setVisible(corner);
  }
}

void NativeWindow::RaiseBars() {
  for (QWidget* over :
       {static_cast<QWidget*>(horizontal_), static_cast<QWidget*>(vertical_), corner_}) {
    if (over != nullptr) over->raise();
  }
}

QtWindow::QtWindow(WindowEvents& events, const QIcon& icon)
    : window_(std::make_unique<NativeWindow>(events)), icon_(icon) {}

// Every size the program carries: the desktop picks the one it shows at each place. Given once the
// window manager was asked for the frame: it answers without reading them.
void QtWindow::Show(WindowState state) { window_->ShowIn(state, icon_); }

}  // namespace velmorin::forms::qt
