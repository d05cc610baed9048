// A window manager on X11 frames a window only when it maps it, so until then Qt knows no frame.
// Centring with the frame from the first frame drawn, instead of moving the window once the
// frame appears, needs the size beforehand: the window manager gives it on request, by setting
// _NET_FRAME_EXTENTS on the still unmapped window. The property is in the screen's pixels; the
// layer's are Qt's device-independent ones.
#include "forms/qt/x11_frame.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace velmorin::forms::qt {
namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool Supports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature) {
  const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
      nullptr));
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == feature) return true;
  }
  return false;
}

std::optional<Margins> Extents(xcb_connection_t* connection, const QWidget& window,
                               xcb_atom_t extents) {
  const auto id = static_cast<xcb_window_t>(window.winId());
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return std::nullopt;
  }
  const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const qreal ratio =
      window.windowHandle() != nullptr ? window.windowHandle()->devicePixelRatio() : 1.0;
  const auto scaled = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
  // Left, right, top, bottom.
  return Margins{scaled(v[0]), scaled(v[2]), scaled(v[1]), scaled(v[3])};
}

xcb_connection_t* Connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

std::optional<Margins> FrameExtents(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return std::nullopt;
  return Extents(connection, window, Atom(connection, "_NET_FRAME_EXTENTS"));
}

std::optional<Margins> FrameBeforeMapping(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return std::nullopt;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || !Supports(connection, root, request)) return std::nullopt;
  const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");

  const auto id = static_cast<xcb_window_t>(window.winId());  // made now, still unmapped
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  // A manager that offers the request answers it at once, unless it is busy; and while it is
  // busy it would not map the window either, so waiting for it costs nothing. One that never
  // answers in time is caught up with when it sets the property later (FrameExtents).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  do {
    if (auto frame = Extents(connection, window, extents)) return frame;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

}  // namespace velmorin::forms::qt
