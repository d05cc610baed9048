#include "forms/qt/qt_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "forms/qt/x11_frame.h"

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

void NativeWindow::moveEvent(QMoveEvent* /*event*/) {
  PlaceAgain();
  ReportFrame();
}
void NativeWindow::showEvent(QShowEvent* /*event*/) { ReportFrame(); }

void NativeWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) events_.Activated();
  QWidget::changeEvent(event);
}

// Where a window manager answers the request for its frame too late, the window was placed as if
// it had none: the frame reported now lets the layer place it again.
void NativeWindow::FrameExtentsChanged() {
  stated_frame_ = FrameExtents(*this);
  ReportFrame();
  PlaceAgain();
}

void NativeWindow::Mapped() {
  mapped_ = true;
  PlaceAgain();
  // Long enough for the manager's last word on a window it maps; a move after that is the user's.
  if (unplaced_) QTimer::singleShot(2000, this, [this] { unplaced_.reset(); });
}

void NativeWindow::hideEvent(QHideEvent* /*event*/) { mapped_ = false; }

// Once mapped with a frame the window manager stated, the frame goes where the layer last put it,
// whatever the manager did meanwhile (a few times at most: it may have a rule of its own). Qt
// takes a place it believes the window is at already for done, so each move is looked at anew.
void NativeWindow::PlaceAgain() {
  if (!unplaced_ || !mapped_ || !stated_frame_) return;
  const QRect wanted(unplaced_->x + stated_frame_->left, unplaced_->y + stated_frame_->top, width(),
                     height());
  if (geometry() == wanted) return;
  if (++placings_ > 3) {
    unplaced_.reset();
    return;
  }
  setGeometry(wanted);
}

// Gone for good: for the layer, the window was closed. Nothing of it can be shown again.
void NativeWindow::DestroyedByAnotherClient() { events_.CloseRequested(); }

Margins NativeWindow::Frame() {
  if (!isVisible() && !asked_frame_) {
    asked_frame_ = true;
    stated_frame_ = FrameBeforeMapping(*this);
  }
  return stated_frame_.value_or(FrameOf(*this));
}

void NativeWindow::MoveFrameTo(Point outer) {
  // With the window manager's frame known, the inner area goes where it has to be. Without, the
  // window manager is asked to put its frame, whatever it turns out to be, at outer: QWidget::move
  // does that only until the native window exists (the frame request makes it), and afterwards
  // places the inner area there, the title bar above the screen when outer is its top.
  if (stated_frame_) {
    setGeometry(outer.x + stated_frame_->left, outer.y + stated_frame_->top, width(), height());
  } else {
    move(outer.x, outer.y);
    if (QWindow* native = windowHandle(); native != nullptr && !isVisible()) {
      native->setFramePosition({outer.x, outer.y});
    }
  }
  if (mapped_ && stated_frame_) {
    unplaced_.reset();
  } else {
    unplaced_ = outer;
    placings_ = 0;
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

void QtWindow::Show(WindowState state) {
  switch (state) {
    case WindowState::Normal:
      window_->showNormal();
      break;
    case WindowState::Maximized:
      window_->showMaximized();
      break;
    case WindowState::Minimized:
      window_->showMinimized();
      break;
  }
}

}  // namespace velmorin::forms::qt
