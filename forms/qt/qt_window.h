#pragma once

#include <QIcon>
#include <QScrollBar>
#include <QWidget>

#include <memory>
#include <optional>

#include "forms/backend.h"
#include "forms/qt/qt_controls.h"
#include "forms/qt/qt_text.h"
#include "forms/qt/x11.h"

// The form's window: a plain top-level QWidget whose controls are its children, with two
// scroll bars of its own, placed exactly where the layer says; nothing is laid out by Qt.
namespace velmorin::forms::qt {

class NativeWindow final : public QWidget, public X11WindowEvents {
 public:
  explicit NativeWindow(WindowEvents& events);

  // A control made after the bars goes under them again.
  void RaiseBars();
  void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical);
  void SetInnerSize(Size inner);
  WindowFrame Frame();
  // Puts the frame's top-left corner at outer.
  void MoveFrameTo(Point outer);
  // icon: carried from the first showing on.
  void ShowIn(WindowState state, const QIcon& icon);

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
  void AskForFrame();
  void TakeStatedFrame();
  void ReportSize();
  void ReportFrame();
  void UpdateBar(QScrollBar*& bar, Orientation orientation, const ScrollBar& state);
  void LayOut();

  // The request to the window manager for the frame it will put around the window (X11).
  enum class FrameRequest { NotSent, Awaited, Answered, NotOffered };

  WindowEvents& events_;
  // What X11 says of the window, beside what Qt says:
  FrameRequest frame_request_ = FrameRequest::NotSent;
  // the frame the window manager stated, where it did;
  std::optional<Margins> stated_frame_;
  // whether the window is mapped: until then X may report a size and a frame not yet the window's.
  bool mapped_ = false;
  // What the layer was told last, so that it is told only what changed:
  std::optional<Size> size_;  // or the size it set itself
  std::optional<Margins> frame_;
  // Where the layer last put the frame's corner, for a size given after it and the first showing.
  std::optional<Point> place_;
  bool shown_ = false;
  // Made when first shown.
  QScrollBar* horizontal_ = nullptr;
  QScrollBar* vertical_ = nullptr;
  // Made when both bars first show.
  QWidget* corner_ = nullptr;
};

class QtWindow final : public WindowPeer {
 public:
  // icon: the application's, which the window carries from its first showing.
  QtWindow(WindowEvents& events, const QIcon& icon);

  void SetCaption(const std::string& caption) override {
    window_->setWindowTitle(ToQString(caption));
  }
  void SetInnerSize(Size inner) override { window_->SetInnerSize(inner); }
  WindowFrame Frame() const override { return window_->Frame(); }
  void MoveTo(Point outer) override { window_->MoveFrameTo(outer); }
  void Show(WindowState state) override;
  void Hide() override { window_->hide(); }
  void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) override {
    window_->SetScrollBars(horizontal, vertical);
  }
  std::unique_ptr<LabelPeer> CreateLabel() override {
    auto label = std::make_unique<QtLabel>(window_.get());
    window_->RaiseBars();
    return label;
  }
  std::unique_ptr<ButtonPeer> CreateButton(ButtonEvents& events) override {
    auto button = std::make_unique<QtButton>(window_.get(), events);
    window_->RaiseBars();
    return button;
  }

 private:
  std::unique_ptr<NativeWindow> window_;
  const QIcon& icon_;
};

}  // namespace velmorin::forms::qt
