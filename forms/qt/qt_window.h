#pragma once

#include <QScrollBar>
#include <QWidget>

#include <memory>
#include <optional>

#include "forms/backend.h"
#include "forms/qt/qt_controls.h"
#include "forms/qt/qt_text.h"
#include "forms/qt/x11_watch.h"

// The form's window: a plain top-level QWidget whose controls sit on a viewport child beside two
// scroll bars of its own, placed exactly where the layer says; nothing is laid out by Qt.
namespace velmorin::forms::qt {

class NativeWindow final : public QWidget, public X11WindowEvents {
 public:
  explicit NativeWindow(WindowEvents& events);

  QWidget* Viewport() const { return viewport_; }
  void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical);
  // The frame around the inner area as far as it is known now: the window manager's word where
  // it gives one (before the window is first shown, too), Qt's otherwise.
  Margins Frame();
  // Puts the frame's top-left corner at outer.
  void MoveFrameTo(Point outer);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The window manager's frame arrives after mapping, and with it the window moves.
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void DestroyedByAnotherClient() override;
  void FrameExtentsChanged() override;
  void Mapped() override;
  void PlaceAgain();
  void ReportFrame();
  void LayOut();

  WindowEvents& events_;
  Margins frame_;
  bool asked_frame_ = false;
  // What the window manager said of its frame (X11 only).
  std::optional<Margins> stated_frame_;
  // Where the layer put the frame before the window manager had framed the window there: until
  // then, the manager may still put it elsewhere (placing it without knowing the frame).
  std::optional<Point> unplaced_;
  int placings_ = 0;
  bool mapped_ = false;
  QWidget* viewport_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
};

class QtWindow final : public WindowPeer {
 public:
  explicit QtWindow(WindowEvents& events);

  void SetCaption(const std::string& caption) override {
    window_->setWindowTitle(ToQString(caption));
  }
  void SetIcon() override;
  void SetInnerSize(Size inner) override { window_->resize(inner.width, inner.height); }
  Margins Frame() const override { return window_->Frame(); }
  void MoveTo(Point outer) override { window_->MoveFrameTo(outer); }
  void Show(WindowState state) override;
  void Hide() override { window_->hide(); }
  void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) override {
    window_->SetScrollBars(horizontal, vertical);
  }
  std::unique_ptr<LabelPeer> CreateLabel() override {
    return std::make_unique<QtLabel>(window_->Viewport());
  }
  std::unique_ptr<ButtonPeer> CreateButton(ButtonEvents& events) override {
    return std::make_unique<QtButton>(window_->Viewport(), events);
  }

 private:
  std::unique_ptr<NativeWindow> window_;
};

}  // namespace velmorin::forms::qt
