#pragma once

#include <QScrollBar>
#include <QWidget>

#include <memory>
#include <optional>

#include "forms/backend.h"
#include "forms/qt/qt_controls.h"
#include "forms/qt/qt_text.h"

// The form's window: a plain top-level QWidget whose controls sit on a viewport child beside two
// scroll bars of its own, placed exactly where the layer says; nothing is laid out by Qt.
namespace velmorin::forms::qt {

class NativeWindow final : public QWidget {
 public:
  explicit NativeWindow(WindowEvents& events);

  QWidget* Viewport() const { return viewport_; }
  void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The window manager's frame arrives after mapping, and with it the window moves.
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ReportFrame();
  void LayOut();

  WindowEvents& events_;
  Margins frame_;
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
  Margins Frame() const override;
  void MoveTo(Point outer) override;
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
  mutable bool asked_frame_ = false;
  mutable std::optional<Margins> frame_before_mapping_;
};

}  // namespace velmorin::forms::qt
