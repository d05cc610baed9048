/*
 * Acts on a form by finding its top-level widget through the caption, then reading or driving it
 * with Qt's own calls. The lookup is repeated on demand, so no widget pointer is kept, and the
 * form needs a window under its current caption at that moment. Message boxes are collected by a
 * timer that ticks only while a loop of the thread runs: the application's, a box's own, or the
 * one Wait turns. On X11 the effects of closing and destroying come back as events that a loop
 * still has to deliver.
 */
#include <xcb/xcb.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tests/forms/contract/probe.h"

// Qt seen through its widgets, offscreen and on X11; on X11, closing and destroying go through
// the X server, as the window manager and other programs do them.
namespace velmorin::forms::contract {
namespace {

bool OnX11() { return QGuiApplication::platformName() == "xcb"; }

// The connection stays Qt's own, so callers must not disconnect it; null when the platform is not
// X11.
xcb_connection_t* QtsConnection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Blocks until the server answers. The 0 makes the server create a name it does not know yet;
// without a reply the result is XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  // The caller owns the reply, so the atom is copied out before it goes; freeing null does
  // nothing.
  std::free(reply);
  return atom;
}

Qt::KeyboardModifiers QtModifiers(Modifiers modifiers) {
  Qt::KeyboardModifiers held;
  if (modifiers.shift) held |= Qt::ShiftModifier;
  if (modifiers.control) held |= Qt::ControlModifier;
  if (modifiers.alt) held |= Qt::AltModifier;
  return held;
}

class QtProbe final : public Probe {
 public:
  QtProbe() : backend_(NativeBackend()) {
    // Every box is seen and dismissed from inside its own loop.
    boxes_timer_.setInterval(10);
    QObject::connect(&boxes_timer_, &QTimer::timeout, [this] {
      // Only the active modal widget is looked at, so nested boxes are dismissed one per tick, the
      // innermost first.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (box->isVisible() && box->button(QMessageBox::Ok) != nullptr) {
          // Recorded before the click, which hides the box: the next tick no longer finds it
          // visible, so it is listed once.
          boxes_.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
          box->button(QMessageBox::Ok)->click();
        }
      }
    });
    boxes_timer_.start();
  }

  Backend& TheBackend() override { return backend_; }

  void Post(std::function<void()> work) override {
    // The work runs from the loop, not from this call; with qApp as its context it is dropped if
    // the application object goes first.
    QTimer::singleShot(0, qApp, [work = std::move(work)] { work(); });
  }

  bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
      if (waited.hasExpired(timeout.count())) return condition();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // processEvents returns early when nothing is pending, so this pause keeps the wait from
      // spinning.
      QThread::msleep(2);
    }
    return true;
  }

  bool Shown(const TForm& form) override {
    QWidget& window = WindowOf(form);
    // isVisible turns true with show() itself, isExposed only once the platform has the window on
    // screen. The handle is null until a native window exists, hence the order of the tests.
    return window.isVisible() && window.windowHandle() != nullptr &&
           window.windowHandle()->isExposed();
  }
  Rect OuterBounds(const TForm& form) override {
    const QRect outer = WindowOf(form).frameGeometry();
    // The origin is negative when a screen lies left of or above the primary one: with origin x at
    // -1920, a window at -1900 is reported at 20.
    const QPoint origin = QGuiApplication::primaryScreen()->virtualGeometry().topLeft();
    return {outer.x() - origin.x(), outer.y() - origin.y(), outer.width(), outer.height()};
  }
  Size VirtualScreen() override {
    const QSize size = QGuiApplication::primaryScreen()->virtualSize();
    return {size.width(), size.height()};
  }
  std::vector<NativeControl> Controls(const TForm& form) override {
    std::vector<NativeControl> controls;
    for (QWidget* child : WindowOf(form).findChildren<QWidget*>()) {
      const QRect place = child->geometry();
      const Rect bounds{place.x(), place.y(), place.width(), place.height()};
      if (auto* label = qobject_cast<QLabel*>(child)) {
        controls.push_back({label->text().toStdString(), bounds});
      } else if (auto* button = qobject_cast<QPushButton*>(child)) {
        controls.push_back({button->text().toStdString(), bounds});
      }
    }
    return controls;
  }
  bool ScrollBarShown(const TForm& form, Orientation orientation) override {
    const Qt::Orientation wanted =
        orientation == Orientation::Horizontal ? Qt::Horizontal : Qt::Vertical;
    for (const QScrollBar* bar : WindowOf(form).findChildren<QScrollBar*>()) {
      if (bar->orientation() == wanted && bar->isVisible()) return true;
    }
    return false;
  }
  bool ButtonFocused(const TForm& form) override {
    // A window remembers its focus widget while inactive, so this holds without activating it; the
    // cast turns null into null.
    return qobject_cast<QPushButton*>(WindowOf(form).focusWidget()) != nullptr;
  }

  void Type(const TForm& form, Typed key, Modifiers modifiers) override {
    const Qt::Key qt_key = key == Typed::Enter   ? Qt::Key_Return
                           : key == Typed::Space ? Qt::Key_Space
                                                 : Qt::Key_Escape;
    // Press and release are delivered before this returns, so a modal box the key opens runs its
    // whole loop inside the call.
    QTest::keyClick(WindowOf(form).focusWidget(), qt_key, QtModifiers(modifiers));
  }
  void ClickButton(const TForm& form) override {
    QTest::mouseClick(WindowOf(form).findChild<QPushButton*>(), Qt::LeftButton);
  }
  void RequestClose(const TForm& form) override {
    QWidget& window = WindowOf(form);
    if (!OnX11()) {
      window.close();
      return;
    }
    // As a task bar asks: the window manager then sends the window WM_DELETE_WINDOW.
    xcb_connection_t* connection = QtsConnection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = Atom(connection, "_NET_CLOSE_WINDOW");
    message.data.data32[1] = 2;
    // The request goes to the root window, where the window manager listens; message.window says
    // which window is meant.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // xcb buffers requests; unflushed, this one could stay in the client while a test waits for
    // its effect.
    xcb_flush(connection);
  }
  void Resize(const TForm& form, Size inner) override {
    WindowOf(form).resize(inner.width, inner.height);
  }
  bool DestroyFromOutside(const TForm& form) override {
    if (!OnX11()) return false;
    // Checked, so that the server has done it before the connection goes: requests a closing
    // client leaves unanswered may be dropped.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    std::free(xcb_request_check(
        other,
        xcb_destroy_window_checked(other, static_cast<xcb_window_t>(WindowOf(form).winId()))));
    xcb_disconnect(other);
    return true;
  }

  std::vector<SeenBox> Boxes() override { return boxes_; }

 private:
  static QWidget& WindowOf(const TForm& form) {
    const QString caption = QString::fromStdString(form.Caption());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // A message box may bear the form's caption, so boxes are passed over. Hidden windows match
      // too, which lets Shown answer false for them.
      if (widget->windowTitle() == caption && qobject_cast<QMessageBox*>(widget) == nullptr) {
        return *widget;
      }
    }
    throw std::runtime_error("no window captioned " + form.Caption());
  }

  Backend& backend_;
  QTimer boxes_timer_;
  std::vector<SeenBox> boxes_;
};

}  // namespace

std::unique_ptr<Probe> MakeProbe() { return std::make_unique<QtProbe>(); }

}  // namespace velmorin::forms::contract
