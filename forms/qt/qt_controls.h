#pragma once

#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QWidget>

#include "forms/backend.h"
#include "forms/qt/qt_text.h"

// Labels and the push button: plain Qt widgets on the window, placed where the layer
// says.
namespace velmorin::forms::qt {

// What every control peer does the same way: one widget, owned by the peer, given its place, its
// text and its font.
template <class Peer, class Widget>
class QtControl : public Peer {
 public:
  explicit QtControl(Widget* widget) : widget_(widget) {}
  ~QtControl() override { delete widget_; }
  QtControl(const QtControl&) = delete;
  QtControl& operator=(const QtControl&) = delete;

  void SetBounds(const Rect& b) override { widget_->setGeometry(b.left, b.top, b.width, b.height); }
  void SetText(const std::string& text) override { widget_->setText(ToQString(text)); }
  void SetFont(const TFont& font) override { widget_->setFont(ToQFont(font)); }

 protected:
  Widget* widget_;
};

class QtLabel final : public QtControl<LabelPeer, QLabel> {
 public:
  explicit QtLabel(QWidget* parent);
};

// Enter and Space go to the layer first; what it uses, the native button must not see.
class KeyFilter final : public QObject {
 public:
  explicit KeyFilter(ButtonEvents& events) : events_(events) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ButtonEvents& events_;
};

class QtButton final : public QtControl<ButtonPeer, QPushButton> {
 public:
  QtButton(QWidget* parent, ButtonEvents& events);
  void SetFocus() override { widget_->setFocus(Qt::OtherFocusReason); }

 private:
  KeyFilter filter_;
};

}  // namespace velmorin::forms::qt
