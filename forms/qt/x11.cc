// The window manager frames a window only when it maps it, so until then Qt knows no frame. A
// manager that offers _NET_REQUEST_FRAME_EXTENTS tells it beforehand, by setting
// _NET_FRAME_EXTENTS on the unmapped window, in the screen's pixels; the answer comes as an
// event like any other.
#include "forms/qt/x11.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmorin::forms::qt {
namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// Qt's connection, once its application runs on X11.
std::atomic<xcb_connection_t*> connection{nullptr};

// The atoms this file speaks, looked up together on first use.
struct Atoms {
  xcb_atom_t frame_extents = XCB_ATOM_NONE;
  xcb_atom_t request_frame_extents = XCB_ATOM_NONE;
  xcb_atom_t supported = XCB_ATOM_NONE;
};

const Atoms& AtomsOf(xcb_connection_t* c) {
  static const Atoms atoms = [c] {
    const char* const names[] = {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
                                 "_NET_SUPPORTED"};
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i) {
      cookies[i] =
          xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    }
    xcb_atom_t found[3];
    for (int i = 0; i < 3; ++i) {
      const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
      found[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return Atoms{found[0], found[1], found[2]};
  }();
  return atoms;
}

// A 32-bit property of a window, at most `longest` items; nothing where it has none.
Reply<xcb_get_property_reply_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type, std::uint32_t longest) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longest), nullptr));
  if (!reply || reply->format != 32) return nullptr;
  return reply;
}

bool ManagerOffers(xcb_connection_t* c, xcb_atom_t feature) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto reply = Property(c, root, AtomsOf(c).supported, XCB_ATOM_ATOM, 4096);
  if (!reply) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == feature) return true;
  }
  return false;
}

// For each window, the sequence number of the request that last read its frame.
std::unordered_map<xcb_window_t, std::uint32_t> frame_read_at;

// Whether a change of the window's frame, told by an event, came before its last read, which saw
// it then. An event carries the number of the last request the server had handled from this
// connection when it sent the event.
bool ReadSince(xcb_window_t window, std::uint32_t told_at) {
  const auto read = frame_read_at.find(window);
  return read != frame_read_at.end() && static_cast<std::int32_t>(told_at - read->second) < 0;
}

X11WindowEvents* Listener(xcb_window_t window) {
  return dynamic_cast<X11WindowEvents*>(QWidget::find(static_cast<WId>(window)));
}

class Watch final : public QAbstractNativeEventFilter {
 public:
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
        const xcb_atom_t frame_extents = AtomsOf(connection.load()).frame_extents;
        // Read already, the frame is no news; read again, it would wait for the server, which a
        // window manager framing the window holds meanwhile.
        if (property->atom == frame_extents && frame_extents != XCB_ATOM_NONE &&
            !ReadSince(property->window, event->full_sequence)) {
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
};

// Guards the reason below, and standard error while it is taken aside.
std::mutex connecting;
// What the server said when it last refused a connection.
std::string refusal;

// The error of a connection to DISPLAY's server, made and closed again, and the server's reason
// where it refused it.
int ConnectionError(std::string& reason) {
  {
    const std::lock_guard lock(connecting);
    refusal.clear();
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const int error = xcb_connection_has_error(c);
  xcb_disconnect(c);
  const std::lock_guard lock(connecting);
  reason = refusal;
  return error;
}

// Whatever was written to the pipe, up to what it holds.
std::string Drain(int pipe) {
  std::string text;
  char buffer[512];
  ssize_t length;
  while ((length = read(pipe, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(length));
  }
  return text;
}

}  // namespace

}  // namespace velmorin::forms::qt

// libxcb writes a server's reason for refusing a connection straight to standard error, from
// xcb_connect_to_fd, which every way of connecting goes through, Qt's and Xlib's too. The
// executable exports this definition (see CMakeLists.txt), so libxcb's own calls come here
// first: the reason is kept for the program's one line instead. Another thread's words written
// meanwhile are passed on, or lost with a refusal.
extern "C" xcb_connection_t* xcb_connect_to_fd(int fd, xcb_auth_info_t* auth_info) {
  using Connect = xcb_connection_t* (*)(int, xcb_auth_info_t*);
  static const Connect real = [] {
    void* const found = dlsym(RTLD_NEXT, "xcb_connect_to_fd");
    if (found == nullptr) std::abort();  // libxcb is linked: it is always found
    Connect function;
    std::memcpy(&function, &found, sizeof function);
    return function;
  }();
  using velmorin::forms::qt::connecting;
  const std::lock_guard lock(connecting);
  std::fflush(stderr);
  int aside[2];
  const int saved = dup(STDERR_FILENO);
  // Never blocking the writer: the pipe holds a reason many times over.
  if (saved < 0 || pipe2(aside, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (saved >= 0) close(saved);
    return real(fd, auth_info);
  }
  dup2(aside[1], STDERR_FILENO);
  xcb_connection_t* const c = real(fd, auth_info);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(aside[1]);
  const std::string said = velmorin::forms::qt::Drain(aside[0]);
  close(aside[0]);
  if (xcb_connection_has_error(c) == 0) {
    if (!said.empty()) {
      [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, said.data(), said.size());
    }
  } else {
    // The server's words end with a line break.
    std::string_view reason(said);
    reason = reason.substr(0, reason.find('\n'));
    while (!reason.empty() && reason.back() == ' ') reason.remove_suffix(1);
    velmorin::forms::qt::refusal = std::string(reason);
  }
  return c;
}

namespace velmorin::forms::qt {

void WatchX11Windows() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr || connection.load() != nullptr) return;
  connection = x11->connection();
  // Lives as long as the application, which is never destroyed.
  static Watch* const watch = new Watch;
  qApp->installNativeEventFilter(watch);
}

bool RequestFrameExtents(QWidget& window) {
  xcb_connection_t* c = connection.load();
  if (c == nullptr) return false;
  const Atoms& atoms = AtomsOf(c);
  if (atoms.request_frame_extents == XCB_ATOM_NONE ||
      !ManagerOffers(c, atoms.request_frame_extents)) {
    return false;
  }
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window.winId());
  message.type = atoms.request_frame_extents;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  return true;
}

void SendRequestsNow() {
  if (xcb_connection_t* c = connection.load()) xcb_flush(c);
}

std::optional<Margins> FrameExtents(const QWidget& window) {
  xcb_connection_t* c = connection.load();
  if (c == nullptr) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(c, 0, id, AtomsOf(c).frame_extents, XCB_ATOM_CARDINAL, 0, 4);
  frame_read_at[id] = cookie.sequence;
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return std::nullopt;
  }
  const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const qreal ratio =
      window.windowHandle() != nullptr ? window.windowHandle()->devicePixelRatio() : 1.0;
  const auto scaled = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
  // Left, right, top, bottom. Each pair rounded as a whole, so that the frame adds to the window's
  // size what it adds on the screen: two half pixels make one, not two.
  const int left = scaled(v[0]);
  const int top = scaled(v[2]);
  return Margins{left, top, scaled(v[0] + v[1]) - left, scaled(v[2] + v[3]) - top};
}

bool OnX11() { return connection.load() != nullptr; }

bool X11ConnectionBroken() {
  xcb_connection_t* c = connection.load();
  return c != nullptr && xcb_connection_has_error(c) != 0;
}

std::optional<SystemFailure> X11ConnectFailure() {
  using Cause = SystemFailure::Cause;
  const std::string display = qgetenv("DISPLAY").toStdString();
  std::string refusal;
  switch (ConnectionError(refusal)) {
    case 0:
      return std::nullopt;
    case XCB_CONN_CLOSED_PARSE_ERR:
      return SystemFailure{Cause::InvalidDisplayName, display, {}};
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return SystemFailure{Cause::NoSuchScreen, display, {}};
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return SystemFailure{Cause::OutOfMemory, display, {}};
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
      return SystemFailure{Cause::DisplayUnsupported, display, {}};
    default:
      if (!refusal.empty()) return SystemFailure{Cause::DisplayRefused, display, refusal};
      return SystemFailure{Cause::DisplayUnreachable, display, {}};
  }
}

}  // namespace velmorin::forms::qt
