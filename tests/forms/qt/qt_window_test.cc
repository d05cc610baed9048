#include "forms/qt/qt_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyle>

#include <cstdlib>
#include <memory>

namespace velmorin::forms::qt {
namespace {

class NoEvents final : public WindowEvents {
 public:
  void CloseRequested() override {}
  void Resized(Size /*inner*/) override {}
  void Scrolled(Orientation /*orientation*/, int /*position*/) override {}
  void Destroyed() override {}
  void Activated() override {}
  void FrameChanged(Margins /*frame*/) override {}
  Size InnerSizeFor(int /*pixels_per_inch*/) override { return {}; }
  void DensityChanged(int /*pixels_per_inch*/, Size /*inner*/) override {}
};

// A window of 200x100 whose controls are painted solid red over all of it, so that wherever red
// shows, a control shows.
class WindowPixels : public ::testing::Test {
 protected:
  static constexpr Size kInner{200, 100};
  static const QColor kControl;

  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "qt_window_test";
    static char* argv[] = {name, nullptr};
    application_ = new QApplication(argc, argv);
  }

  void MakeWindow() {
    window_ = std::make_unique<QtWindow>(events_, icon_);
    window_->SetInnerSize(kInner);
  }

  std::unique_ptr<LabelPeer> RedControl() {
    std::unique_ptr<LabelPeer> label = window_->CreateLabel();
    label->SetBounds({0, 0, kInner.width, kInner.height});
    for (QLabel* drawn : Widget().findChildren<QLabel*>()) {
      QPalette palette = drawn->palette();
      palette.setColor(drawn->backgroundRole(), kControl);
      drawn->setPalette(palette);
      drawn->setAutoFillBackground(true);
    }
    return label;
  }

  void ShowBars(bool horizontal, bool vertical) {
    window_->SetScrollBars({horizontal, 400, kInner.width, 0}, {vertical, 300, kInner.height, 0});
  }

  // The window's own widget: the one top-level window there is.
  static QWidget& Widget() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (dynamic_cast<NativeWindow*>(top) != nullptr) return *top;
    }
    std::abort();
  }

  static QImage Picture() {
    return Widget().grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  static int Extent() { return Widget().style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

  static QApplication* application_;
  NoEvents events_;
  QIcon icon_;
  std::unique_ptr<QtWindow> window_;
};

const QColor WindowPixels::kControl{255, 0, 0};
QApplication* WindowPixels::application_ = nullptr;

// The controls show in the viewport only: past it, whatever of them lies under a bar, or under the
// square between two bars, is hidden there, also for a control made after the bars.
TEST_F(WindowPixels, ControlsShowOnlyInTheViewport) {
  struct Case {
    bool horizontal;
    bool vertical;
    bool control_after_bars;
  };
  for (const Case& c : {Case{true, false, false}, Case{false, true, false}, Case{true, true, false},
                        Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontal << ", vertical " << c.vertical
                                    << ", control made after the bars " << c.control_after_bars);
    MakeWindow();
    std::unique_ptr<LabelPeer> control;
    if (!c.control_after_bars) control = RedControl();
    ShowBars(c.horizontal, c.vertical);
    if (c.control_after_bars) control = RedControl();
    const QImage picture = Picture();
    ASSERT_EQ(picture.size(), QSize(kInner.width, kInner.height));
    const int right = kInner.width - (c.vertical ? Extent() : 0);
    const int bottom = kInner.height - (c.horizontal ? Extent() : 0);
    int shown_past = 0;
    int hidden_inside = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const bool red = picture.pixelColor(x, y) == kControl;
        if (x < right && y < bottom) {
          hidden_inside += red ? 0 : 1;
        } else {
          shown_past += red ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(hidden_inside, 0);
    EXPECT_EQ(shown_past, 0);
    if (c.horizontal && c.vertical) {
      // The square between the bars has the window's own face.
      EXPECT_EQ(picture.pixelColor(kInner.width - 1, kInner.height - 1),
                Widget().palette().color(QPalette::Button));
    }
    control.reset();
    window_.reset();
  }
}

}  // namespace
}  // namespace velmorin::forms::qt
