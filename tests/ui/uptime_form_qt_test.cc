#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/fonts.h"
#include "forms/application.h"
#include "forms/backend.h"
#include "tests/uptime/fixed_readings.h"
#include "ui/main_form.h"

// Sizes and places as a failure report should show them.
void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << "x" << size.height(); }
void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.width() << "x" << rect.height() << " at " << rect.x() << "," << rect.y();
}

// The program's window on the Qt backend, offscreen, in the faces the package depends on: what a
// user would see and do.
namespace velmorin::ui {
namespace {

// As laid out: DejaVu Sans at 11 px is 13 px high, the height the layout was drawn for.
const QSize kInnerSize(377, 91);
const QString kStartLine = " Acceso il :  16/12/2024  alle...:  07:56:55";
const QString kRunningLine = " Per : 1 giorni 2 ore 3 minuti 4 secondi";

// Lets the loop run until condition holds, for timeout_ms at most; whether it came to hold. (Qt's
// QTRY_ macros fail in Qt's test runner, not in this one, and Qt 6.8's trip -Wconversion.)
bool Eventually(const std::function<bool()>& condition, int timeout_ms = 5000) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.hasExpired(timeout_ms)) return false;
    QTest::qWait(10);
  }
  return true;
}

// Notes every text the labels hold whenever the window or a label is shown or painted.
class ScreenWatch : public QObject {
 public:
  std::vector<QString> seen;
  std::vector<QLabel*> labels;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Paint ||
        event->type() == QEvent::Expose) {
      for (QLabel* label : labels) seen.push_back(label->text());
    }
    return QObject::eventFilter(watched, event);
  }
};

class UptimeFormQtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SubstituteMissingFonts(forms::NativeBackend());
    app_ = std::make_unique<forms::TApplication>(forms::NativeBackend());
    app_->SetTitle("Velmorin");
    app_->CreateForm(UptimeForm, readings_);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->windowTitle() == "Velmorin....") window_ = widget;
    }
    ASSERT_NE(window_, nullptr);
    labels_ = window_->findChildren<QLabel*>();
    ASSERT_EQ(labels_.size(), 2);
    button_ = window_->findChild<QPushButton*>();
    ASSERT_NE(button_, nullptr);
  }

  void TearDown() override {
    app_.reset();
    UptimeForm = nullptr;
  }

  // Runs the program's loop; body runs inside it, once the window is shown. The loop is ended
  // afterwards unless body ended it.
  void RunWith(const std::function<void()>& body) {
    QTimer::singleShot(0, [&] {
      body();
      if (!app_->Terminated()) app_->Terminate();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      ADD_FAILURE() << "the loop did not end";
      app_->Terminate();
    });
    watchdog.start(20000);
    app_->Run();
  }

  QLabel* StartLabel() const { return labels_[0]; }
  QLabel* UptimeLabel() const { return labels_[1]; }
  // The window's scroll bar of that orientation; nothing before it was first shown.
  QScrollBar* Bar(Qt::Orientation orientation) const {
    for (QScrollBar* bar : window_->findChildren<QScrollBar*>()) {
      if (bar->orientation() == orientation) return bar;
    }
    return nullptr;
  }
  bool Shows(Qt::Orientation orientation) const {
    const QScrollBar* bar = Bar(orientation);
    return bar != nullptr && bar->isVisible();
  }

  const uptime::fixtures::FixedReadings readings_;
  std::unique_ptr<forms::TApplication> app_;
  QWidget* window_ = nullptr;
  QList<QLabel*> labels_;
  QPushButton* button_ = nullptr;
};

TEST_F(UptimeFormQtTest, BothLinesAreComputedBeforeTheWindowIsFirstVisible) {
  ScreenWatch watch;
  watch.labels = {StartLabel(), UptimeLabel()};
  window_->installEventFilter(&watch);
  for (QLabel* label : labels_) label->installEventFilter(&watch);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(StartLabel()->text(), "Label1");

  RunWith([&] {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
    QTest::qWait(50);
  });
  ASSERT_FALSE(watch.seen.empty());
  for (const QString& text : watch.seen) {
    EXPECT_NE(text.toStdString(), "Label1");
    EXPECT_TRUE(text == kStartLine || text == kRunningLine) << text.toStdString();
  }
  window_->removeEventFilter(&watch);
  for (QLabel* label : labels_) label->removeEventFilter(&watch);
}

TEST_F(UptimeFormQtTest, CaptionPlacesFontsAndFocusAreTheLayouts) {
  RunWith([&] {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
    EXPECT_EQ(window_->windowTitle(), "Velmorin....");
    EXPECT_EQ(window_->size(), kInnerSize);
    EXPECT_EQ(window_->focusWidget(), button_);
    EXPECT_EQ(button_->text(), "Chiudi");
    EXPECT_EQ(button_->geometry(), QRect(264, 56, 75, 25));
    EXPECT_EQ(button_->font().pixelSize(), 11);
    EXPECT_FALSE(button_->font().bold());
    EXPECT_EQ(QFontInfo(button_->font()).family().toStdString(), "DejaVu Sans");
    EXPECT_EQ(QFontMetrics(button_->font()).height(), 13);
    EXPECT_FALSE(Shows(Qt::Horizontal));
    EXPECT_FALSE(Shows(Qt::Vertical));

    // Liberation Sans, bold, gives each line the width it has in Arial.
    const QRect places[] = {{16, 8, 300, 17}, {16, 32, 289, 17}};
    for (int i = 0; i < 2; ++i) {
      QLabel* label = labels_[i];
      EXPECT_EQ(label->font().pixelSize(), 16);
      EXPECT_TRUE(label->font().bold());
      EXPECT_EQ(QFontInfo(label->font()).family().toStdString(), "Liberation Sans");
      EXPECT_TRUE(QFontInfo(label->font()).bold());
      EXPECT_EQ(label->geometry(), places[i]) << label->text().toStdString();
      EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
      // Screen readers get each label's text as its name.
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
      ASSERT_NE(accessible, nullptr);
      EXPECT_EQ(accessible->text(QAccessible::Name), label->text());
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button_);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Chiudi");
  });
}

TEST_F(UptimeFormQtTest, ATickReplacesOnlyTheRunningTimeLine) {
  RunWith([&] {
    const QString start = StartLabel()->text();
    UptimeForm->UptimeLabel->SetCaption("stale");
    EXPECT_TRUE(Eventually([&] { return UptimeLabel()->text() != "stale"; }, 2500));
    EXPECT_EQ(UptimeLabel()->text(), kRunningLine);
    EXPECT_EQ(StartLabel()->text(), start);
  });
}

}  // namespace
}  // namespace velmorin::ui
