#include "forms/qt/qt_window.h"

#include <QCloseEvent>
#include <QDir>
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
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  vertical_ = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* bar : {horizontal_, vertical_}) {
    bar->setFocusPolicy(Qt::NoFocus);
    bar->hide();
  }
  QObject::connect(horizontal_, &QScrollBar::valueChanged,
                   [this](int value) { events_.Scrolled(Orientation::Horizontal, value); });
  QObject::connect(vertical_, &QScrollBar::valueChanged,
                   [this](int value) { events_.Scrolled(Orientation::Vertical, value); });
  LayOut();
}

void NativeWindow::SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) {
  Apply(*horizontal_, horizontal);
  Apply(*vertical_, vertical);
  LayOut();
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
  if (wanted && stated_frame_) {
    const QRect inner(wanted->x + stated_frame_->left, wanted->y + stated_frame_->top, width(),
                      height());
    if (geometry() != inner) setGeometry(inner);
  }
}

void NativeWindow::hideEvent(QHideEvent* /*event*/) { mapped_ = false; }

// Gone for good: nothing of it can be shown again.
void NativeWindow::DestroyedByAnotherClient() { events_.Destroyed(); }

Margins NativeWindow::Frame() const { return stated_frame_.value_or(FrameOf(*this)); }

void NativeWindow::MoveFrameTo(Point outer) {
  // With the window manager's frame known, the inner area goes where it has to be. Without, the
  // window manager is asked to put its frame, whatever it turns out to be, at outer: QWidget::move
  // does that only until the native window exists, and afterwards places the inner area there,
  // the title bar above the screen when outer is its top.
  if (stated_frame_) {
    setGeometry(outer.x + stated_frame_->left, outer.y + stated_frame_->top, width(), height());
  } else {
    move(outer.x, outer.y);
    if (QWindow* native = windowHandle(); native != nullptr && !isVisible()) {
      native->setFramePosition({outer.x, outer.y});
    }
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
}

void NativeWindow::ReportFrame() {
  const Margins frame = stated_frame_.value_or(FrameOf(*this));
  if (frame == frame_) return;
  frame_ = frame;
  events_.FrameChanged(frame);
}

void NativeWindow::LayOut() {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int v_width = vertical_->isVisibleTo(this) ? extent : 0;
  const int h_height = horizontal_->isVisibleTo(this) ? extent : 0;
  viewport_->setGeometry(0, 0, std::max(0, width() - v_width), std::max(0, height() - h_height));
  horizontal_->setGeometry(0, height() - extent, std::max(0, width() - v_width), extent);
  vertical_->setGeometry(width() - extent, 0, extent, std::max(0, height() - h_height));
}

QtWindow::QtWindow(WindowEvents& events) : window_(std::make_unique<NativeWindow>(events)) {}

// Every size the program carries: the desktop picks the one it shows at each place.
void QtWindow::SetIcon() {
  const QDir folder(QStringLiteral(":/application/icon"));
  QIcon icon;
  for (const QString& name : folder.entryList(QDir::Files)) icon.addFile(folder.filePath(name));
  if (!icon.isNull()) window_->setWindowIcon(icon);
}

}  // namespace velmorin::forms::qt
