#include "forms/qt/qt_controls.h"

#include <QKeyEvent>

namespace velmorin::forms::qt {

QtLabel::QtLabel(QWidget* parent) : QtControl(new QLabel(parent)) {
  widget_->setTextFormat(Qt::PlainText);
  widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  widget_->setFocusPolicy(Qt::NoFocus);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key_event = static_cast<QKeyEvent*>(event);
  Key key = Key::Other;
  switch (key_event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      key = Key::Enter;
      break;
    case Qt::Key_Space:
      key = Key::Space;
      break;
    default:
      return QObject::eventFilter(watched, event);
  }
  const Qt::KeyboardModifiers held = key_event->modifiers();
  const Modifiers modifiers{.shift = held.testFlag(Qt::ShiftModifier),
                            .control = held.testFlag(Qt::ControlModifier),
                            .alt = held.testFlag(Qt::AltModifier)};
  // QPushButton presses itself on any Space, Alt held or not.
  return events_.KeyPressed(key, modifiers) || key == Key::Space;
}

QtButton::QtButton(QWidget* parent, ButtonEvents& events)
    : QtControl(new QPushButton(parent)), filter_(events) {
  widget_->setAutoDefault(false);
  widget_->setDefault(false);
  widget_->setFocusPolicy(Qt::StrongFocus);
  widget_->installEventFilter(&filter_);
  QObject::connect(widget_, &QPushButton::clicked, [&events] { events.Clicked(); });
}

}  // namespace velmorin::forms::qt
