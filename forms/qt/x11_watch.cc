#include "forms/qt/x11_watch.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "forms/qt/one_line.h"

namespace velmorin::forms::qt {
namespace {

std::atomic<xcb_connection_t*> connection{nullptr};

xcb_atom_t FrameExtentsAtom(xcb_connection_t* c) {
  static const char kName[] = "_NET_FRAME_EXTENTS";
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The error of a connection to DISPLAY's server, made and closed again. The X library writes the
// server's reason for refusing a connection straight to standard error; here it becomes refusal.
int ConnectionError(std::string& refusal) {
  std::fflush(stderr);
  int reason[2];
  const int saved = dup(STDERR_FILENO);
  const bool capture = saved >= 0 && pipe2(reason, O_CLOEXEC) == 0;
  if (capture) dup2(reason[1], STDERR_FILENO);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const int error = xcb_connection_has_error(c);
  xcb_disconnect(c);
  if (capture) {
    dup2(saved, STDERR_FILENO);
    close(reason[1]);
    // A reason is at most 255 bytes: it fits the pipe, and the connection wrote it already.
    char text[512];
    const ssize_t length = read(reason[0], text, sizeof text);
    close(reason[0]);
    if (length > 0) {
      std::string_view said(text, static_cast<std::size_t>(length));
      while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.remove_suffix(1);
      // The reason may come twice, once per try of the address.
      refusal = OneLine(said.substr(0, said.find('\n')));
    }
  }
  if (saved >= 0) close(saved);
  return error;
}

X11WindowEvents* Listener(xcb_window_t window) {
  return dynamic_cast<X11WindowEvents*>(QWidget::find(static_cast<WId>(window)));
}

class Watch final : public QAbstractNativeEventFilter {
 public:
  explicit Watch(xcb_atom_t frame_extents) : frame_extents_(frame_extents) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_DESTROY_NOTIFY: {
        const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
        // Qt destroys its own windows only once it has forgotten them.
        if (destroy->event == destroy->window) {
          if (X11WindowEvents* listener = Listener(destroy->window)) {
            listener->DestroyedByAnotherClient();
          }
        }
        break;
      }
      case XCB_MAP_NOTIFY: {
        const auto* map = static_cast<const xcb_map_notify_event_t*>(message);
        if (map->event == map->window) {
          if (X11WindowEvents* listener = Listener(map->window)) listener->Mapped();
        }
        break;
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->atom == frame_extents_ && frame_extents_ != XCB_ATOM_NONE) {
          if (X11WindowEvents* listener = Listener(property->window)) {
            listener->FrameExtentsChanged();
          }
        }
        break;
      }
      default:
        break;
    }
    return false;  // Qt handles every event as before
  }

 private:
  xcb_atom_t frame_extents_;
};

}  // namespace

void WatchX11Windows() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr || connection.load() != nullptr) return;
  connection = x11->connection();
  // Lives as long as the application, which is never destroyed.
  static Watch* const watch = new Watch(FrameExtentsAtom(x11->connection()));
  qApp->installNativeEventFilter(watch);
}

bool X11ConnectionBroken() {
  xcb_connection_t* c = connection.load();
  return c != nullptr && xcb_connection_has_error(c) != 0;
}

std::string X11DisplayName() { return OneLine(qgetenv("DISPLAY").toStdString()); }

std::optional<std::string> X11ConnectFailure() {
  const std::string display = "\"" + X11DisplayName() + "\"";
  std::string refusal;
  const int error = ConnectionError(refusal);
  switch (error) {
    case 0:
      return std::nullopt;
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "DISPLAY=" + display + " names no X display";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the X display " + display + " has no such screen";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "not enough memory to connect to the X display " + display;
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
      return "the X server of display " + display + " lacks an X extension that Qt needs";
    default:
      if (!refusal.empty()) {
        return "the X server of display " + display + " refused the connection: " + refusal;
      }
      return "the X server of display " + display + " cannot be reached";
  }
}

std::optional<std::string> X11StartFailure() {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return std::nullopt;
  if (auto failure = X11ConnectFailure()) return failure;
  return "Qt could not start on the X display \"" + X11DisplayName() + "\"";
}

}  // namespace velmorin::forms::qt
