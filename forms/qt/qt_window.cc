#include "forms/qt/qt_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QStyle>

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

void NativeWindow::moveEvent(QMoveEvent* /*event*/) { ReportFrame(); }
void NativeWindow::showEvent(QShowEvent* /*event*/) { ReportFrame(); }

void NativeWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) events_.Activated();
  QWidget::changeEvent(event);
}

void NativeWindow::ReportFrame() {
  const Margins frame = FrameOf(*this);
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

Margins QtWindow::Frame() const {
  if (window_->isVisible()) return FrameOf(*window_);
  if (!asked_frame_) {
    asked_frame_ = true;
    frame_before_mapping_ = FrameBeforeMapping(*window_);
  }
  return frame_before_mapping_.value_or(FrameOf(*window_));
}

void QtWindow::MoveTo(Point outer) {
  // Qt places a hidden window's frame itself only when it does not know the frame yet; with the
  // frame known beforehand, the inner area goes where it has to be.
  if (!window_->isVisible() && frame_before_mapping_) {
    window_->setGeometry(outer.x + frame_before_mapping_->left,
                         outer.y + frame_before_mapping_->top, window_->width(), window_->height());
  } else {
    window_->move(outer.x, outer.y);
  }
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
