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

// The form's window: a plain top-level QWidget whose controls sit on a viewport child beside two
// scroll bars of its own, placed exactly where the layer says; nothing is laid out by Qt.
namespace velmorin::forms::qt {

class NativeWindow final : public QWidget, public X11WindowEvents {
 public:
  explicit NativeWindow(WindowEvents& events);

  QWidget* Viewport() const { return viewport_; }
  void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical);
  void SetInnerSize(Size inner);
  // The window manager's word for the frame where it gave one (before the window is mapped, too),
  // Qt's once the window is mapped or where no window manager frames it; nothing until then.
  std::optional<Margins> Frame();
  // Puts the frame's top-left corner at outer.
  void MoveFrameTo(Point outer);
  // Shows the window in state; while the window manager's answer to the request for the frame is
  // awaited, that waits for it, a short while at most, the loop running on meanwhile.
  void ShowIn(WindowState state);
  void HideNow();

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
  // The show that waited for the window manager's frame, now.
  void ShowWaiting();
  void TakeStatedFrame();
  void ReportSize();
  void ReportFrame();
  void UpdateBar(QScrollBar*& bar, Orientation orientation, const ScrollBar& state);
  void LayOut();

  // The request to the window manager for the frame it will put around the window.
  enum class FrameRequest { NotSent, Awaited, Answered, NotOffered };

  WindowEvents& events_;
  // The inner size as the layer knows it: its own, or the one last reported to it.
  std::optional<Size> size_;
  // The frame last reported to the layer.
  std::optional<Margins> frame_;
  // What the window manager said of its frame (X11 only).
  std::optional<Margins> stated_frame_;
  FrameRequest frame_request_ = FrameRequest::NotSent;
  std::optional<WindowState> waiting_show_;
  // Where the layer last put the frame's top-left corner while the window was not mapped.
  std::optional<Point> place_until_mapped_;
  bool mapped_ = false;
  QWidget* viewport_;
  // Made when first shown.
  QScrollBar* horizontal_ = nullptr;
  QScrollBar* vertical_ = nullptr;
};

class QtWindow final : public WindowPeer {
 public:
  // icon: the application's, which the window carries from its first showing.
  QtWindow(WindowEvents& events, const QIcon& icon);

  void SetCaption(const std::string& caption) override {
    window_->setWindowTitle(ToQString(caption));
  }
  void SetInnerSize(Size inner) override { window_->SetInnerSize(inner); }
  std::optional<Margins> Frame() const override { return window_->Frame(); }
  void MoveTo(Point outer) override { window_->MoveFrameTo(outer); }
  void Show(WindowState state) override;
  void Hide() override { window_->HideNow(); }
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
  const QIcon& icon_;
  bool shown_ = false;
};

}  // namespace velmorin::forms::qt
