#include <xcb/xcb.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/forms/contract/probe.h"

// Qt seen through the system beside it. On X11, through the X server, with a connection of the
// probe's own: windows' places, frames, states, names and icons as the server and the window
// manager hold them, and the user's keys, clicks and drags typed into the server (xdotool's XTest)
// for the server to deliver. Offscreen and on Wayland, where a client can see or type into nothing
// but its own windows, through Qt's own windows and Qt's delivery of input. Text as drawn by Qt's
// painter, not measured by the backend; the clock from /proc.
namespace velmorin::forms::contract {
namespace {

using namespace std::chrono_literals;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// A connection of the probe's own to the X server, as another program's.
class X11 {
 public:
  X11() : c_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~X11() { xcb_disconnect(c_); }
  X11(const X11&) = delete;
  X11& operator=(const X11&) = delete;

  xcb_connection_t* Connection() const { return c_; }
  xcb_window_t Root() const { return root_; }

  xcb_atom_t Atom(const char* name) const {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  std::vector<std::uint32_t> Cardinals(xcb_window_t window, const char* name) const {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
  }

  std::string Text(xcb_window_t window, const char* name) const {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr));
    if (!reply || reply->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
  }

  bool Viewable(xcb_window_t window) const {
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  // The window's own area, from the root's corner.
  Rect Area(xcb_window_t window) const {
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> corner(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
    if (!geometry || !corner) return {};
    return {corner->dst_x, corner->dst_y, geometry->width, geometry->height};
  }

  // The root's child that holds the window: the window manager's frame, or the window itself.
  xcb_window_t TopLevel(xcb_window_t window) const {
    for (;;) {
      const Reply<xcb_query_tree_reply_t> tree(
          xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
      if (!tree || tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) return window;
      window = tree->parent;
    }
  }

  // Border included, as the frame covers the screen.
  Rect Outer(xcb_window_t window) const {
    const xcb_window_t top = TopLevel(window);
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, top), nullptr));
    if (!geometry) return {};
    const int border = geometry->border_width;
    const Rect area = Area(top);
    return {area.left - border, area.top - border, area.width + 2 * border,
            area.height + 2 * border};
  }

  // As a pager or task bar asks the window manager (source 2).
  void AskManager(xcb_window_t window, const char* message, std::uint32_t d0, std::uint32_t d1,
                  std::uint32_t d2 = 0, std::uint32_t d3 = 0, std::uint32_t d4 = 0) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(message);
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
  }

  // Xft.dpi from the server's resources, the density desktops give text on X11; 96 without it.
  int TextDpi() const {
    std::istringstream resources(Text(root_, "RESOURCE_MANAGER"));
    for (std::string line; std::getline(resources, line);) {
      if (line.starts_with("Xft.dpi:")) return std::atoi(line.c_str() + 8);
    }
    return 96;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_;
};

// xdotool, which types into the X server through its XTest extension, as a keyboard and a mouse.
void XdoTool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments;
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

Qt::KeyboardModifiers QtModifiers(Modifiers modifiers) {
  Qt::KeyboardModifiers held;
  if (modifiers.shift) held |= Qt::ShiftModifier;
  if (modifiers.control) held |= Qt::ControlModifier;
  if (modifiers.alt) held |= Qt::AltModifier;
  return held;
}

// The process of the desktop's window manager: the openbox that runs on this display. A display
// of the same name in another network or mount namespace (a Debian root's, another session's) is
// another server, with an openbox of its own.
pid_t WindowManager() {
  const std::string display = std::string("DISPLAY=") + std::getenv("DISPLAY");
  const auto namespaces = [](const std::filesystem::path& process) {
    std::error_code error;
    return std::filesystem::read_symlink(process / "ns/net", error).string() + " " +
           std::filesystem::read_symlink(process / "ns/mnt", error).string();
  };
  const std::string ours = namespaces("/proc/self");
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name != "openbox") continue;
    if (namespaces(entry.path()) != ours) continue;
    std::ifstream environ(entry.path() / "environ");
    for (std::string variable; std::getline(environ, variable, '\0');) {
      if (variable == display) return static_cast<pid_t>(std::stoi(entry.path().filename()));
    }
  }
  return 0;
}

// The frame the window manager puts around a window of the usual kind, as it states it when asked
// beforehand; nothing where it does not say within a second.
std::vector<std::uint32_t> StatedFrame(const X11& x11) {
  xcb_connection_t* c = x11.Connection();
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x11.Root(), 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = window;
  request.type = x11.Atom("_NET_REQUEST_FRAME_EXTENTS");
  xcb_send_event(c, 0, x11.Root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(c);
  std::vector<std::uint32_t> frame;
  for (int tries = 0; tries < 100; ++tries) {
    frame = x11.Cardinals(window, "_NET_FRAME_EXTENTS");
    if (frame.size() == 4 && frame != std::vector<std::uint32_t>(4, 0)) break;
    frame.clear();
    std::this_thread::sleep_for(10ms);
  }
  xcb_destroy_window(c, window);
  xcb_flush(c);
  return frame;
}

// The first answers of a window manager that was held up, as openbox gives them when it goes on,
// each at once to every window of this process that waits to be managed: the size X still has
// for the window (a synthetic ConfigureNotify; the sizes asked for meanwhile are granted only
// after), and its frame. Given together, before the manager itself goes on, as a program on a
// loaded machine takes them: in one go.
void AnswerAsAHeldUpManager(const std::vector<std::uint32_t>& frame) {
  const X11 x11;
  xcb_connection_t* c = x11.Connection();
  const Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, x11.Root()), nullptr));
  if (!tree || frame.size() != 4) return;
  const xcb_atom_t frame_extents = x11.Atom("_NET_FRAME_EXTENTS");
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const xcb_window_t window = children[i];
    if (x11.Cardinals(window, "_NET_WM_PID") !=
            std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())} ||
        x11.Viewable(window)) {
      continue;
    }
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry) continue;
    xcb_configure_notify_event_t told{};
    told.response_type = XCB_CONFIGURE_NOTIFY;
    told.event = window;
    told.window = window;
    told.x = geometry->x;
    told.y = geometry->y;
    told.width = geometry->width;
    told.height = geometry->height;
    told.border_width = geometry->border_width;
    char event[32] = {};  // every event is sent as 32 bytes
    std::memcpy(event, &told, sizeof told);
    // Each done before the next, in this order.
    std::free(xcb_request_check(
        c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, event)));
    std::free(xcb_request_check(
        c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, frame_extents,
                                       XCB_ATOM_CARDINAL, 32, 4, frame.data())));
  }
}

class QtProbe final : public Probe {
 public:
  QtProbe() : backend_(NativeBackend()) {
    if (OnX11()) x11_ = std::make_unique<X11>();
    // Every box is seen and dismissed from inside its own loop.
    boxes_timer_.setInterval(10);
    QObject::connect(&boxes_timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible() || box->button(QMessageBox::Ok) == nullptr) return;
      if (seen_box_ != box) {  // each box once, however long it stays
        seen_box_ = box;
        boxes_.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
      }
      if (!keep_boxes_) box->button(QMessageBox::Ok)->click();
    });
    boxes_timer_.start();
  }
  ~QtProbe() override { HoldFrames(0ms); }

  std::optional<std::string> Lacks(Ability ability) override {
    const QString platform = QGuiApplication::platformName();
    switch (ability) {
      case Ability::SeePlaces:
        if (platform.startsWith("wayland")) {
          return "on Wayland the compositor places windows, and a client cannot see where";
        }
        return std::nullopt;
      case Ability::HoldFrames:
        if (!OnX11()) return "no window manager frames windows on " + platform.toStdString();
        return std::nullopt;
      case Ability::DestroyFromOutside:
        if (!OnX11()) {
          return "on " + platform.toStdString() + " no other program can destroy a window";
        }
        return std::nullopt;
      case Ability::SwitchActivation:
        if (platform.startsWith("wayland")) {
          return "on Wayland the compositor alone hands the keys from window to window";
        }
        return std::nullopt;
      case Ability::ChangeDensity:
      case Ability::WindowDensity:
        return "Qt scales every window to its screen underneath the backend's logical pixels";
      case Ability::ApplicationEntry:
        return "Linux desktops list a program by its windows, not by an entry of its own";
      case Ability::CodeAddresses:
        return "addresses are randomised on Linux: they mean nothing to a reader";
      case Ability::SubstituteFonts:
      case Ability::KeepBoxesOpen:
      case Ability::ApplicationIcon:
      case Ability::StandardError:
        return std::nullopt;
    }
    return std::nullopt;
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

  // /proc/uptime, the boot-time clock in hundredths of a second.
  std::uint64_t UptimeMs() override {
    std::ifstream uptime("/proc/uptime");
    std::string seconds;
    uptime >> seconds;
    const std::size_t point = seconds.find('.');
    return std::stoull(seconds.substr(0, point)) * 1000 +
           std::stoull(seconds.substr(point + 1)) * 10;
  }

  Size VirtualScreen() override {
    if (x11_) {
      const Rect root = x11_->Area(x11_->Root());
      return {Logical(root.width), Logical(root.height)};
    }
    const QSize size = QGuiApplication::primaryScreen()->virtualSize();
    return {size.width(), size.height()};
  }
  int PixelsPerInch() override { return x11_ ? Logical(x11_->TextDpi()) : 96; }
  bool ProgramsPlaceWindows() override {
    return !QGuiApplication::platformName().startsWith("wayland");
  }
  bool MayShowWindowsElsewhere() override { return OnX11(); }

  bool Shown(const Named& window) override {
    QWidget& widget = WindowOf(window);
    if (x11_) return x11_->Viewable(Id(widget));
    return widget.isVisible() && widget.windowHandle() != nullptr &&
           widget.windowHandle()->isExposed();
  }
  bool Maximized(const Named& window) override {
    QWidget& widget = WindowOf(window);
    if (x11_) {
      const std::vector<std::uint32_t> states = x11_->Cardinals(Id(widget), "_NET_WM_STATE");
      const auto has = [&](const char* state) {
        return std::find(states.begin(), states.end(), x11_->Atom(state)) != states.end();
      };
      return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    return widget.windowHandle() != nullptr &&
           widget.windowHandle()->windowStates().testFlag(Qt::WindowMaximized);
  }
  std::string Caption(const Named& window) override {
    QWidget& widget = WindowOf(window);
    if (x11_) return x11_->Text(Id(widget), "_NET_WM_NAME");
    return widget.windowTitle().toStdString();
  }
  Rect OuterBounds(const Named& window) override {
    QWidget& widget = WindowOf(window);
    if (x11_) return Logical(x11_->Outer(Id(widget)));
    const QRect outer = widget.frameGeometry();
    return {outer.x(), outer.y(), outer.width(), outer.height()};
  }
  Rect InnerBounds(const Named& window) override {
    QWidget& widget = WindowOf(window);
    if (x11_) return Logical(x11_->Area(Id(widget)));
    const QRect inner = widget.geometry();
    return {inner.x(), inner.y(), inner.width(), inner.height()};
  }
  int WindowPixelsPerInch(const Named& /*window*/) override { return PixelsPerInch(); }
  std::vector<NativeControl> Controls(const Named& window) override {
    std::vector<NativeControl> controls;
    for (QWidget* child : WindowOf(window).findChildren<QWidget*>()) {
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
  // Drawn by Qt's painter on a picture wide enough for any of the tests' texts.
  Size Ink(const Named& window, std::size_t control) override {
    QWidget& drawn = *Control(window, control);
    const QString text = drawn.property("text").toString();
    QImage picture(4000, 200, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
      QPainter painter(&picture);
      painter.setFont(drawn.font());
      painter.setPen(Qt::black);
      painter.drawText(QRect(0, 0, picture.width(), picture.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    Size ink;
    for (int y = 0; y < picture.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        if (qAlpha(row[x]) >= 64) {
          ink.width = std::max(ink.width, x + 1);
          ink.height = std::max(ink.height, y + 1);
        }
      }
    }
    return ink;
  }
  std::string DrawnFamily(const Named& window, std::size_t control) override {
    return QFontInfo(Control(window, control)->font()).family().toStdString();
  }
  NativeScrollBar ScrollBarOf(const Named& window, Orientation orientation) override {
    const QScrollBar* bar = Bar(window, orientation);
    if (bar == nullptr || !bar->isVisible()) return {};
    return {true, orientation == Orientation::Vertical ? bar->width() : bar->height(),
            bar->value()};
  }
  bool ButtonFocused(const Named& window) override {
    return qobject_cast<QPushButton*>(WindowOf(window).focusWidget()) != nullptr;
  }
  std::vector<NativeIcon> Icons(const Named& window) override {
    QWidget& widget = WindowOf(window);
    std::vector<NativeIcon> icons;
    if (x11_) {
      const std::vector<std::uint32_t> data = x11_->Cardinals(Id(widget), "_NET_WM_ICON");
      for (std::size_t at = 0; at + 2 <= data.size();) {
        NativeIcon icon{static_cast<int>(data[at]), static_cast<int>(data[at + 1]), {}};
        const std::size_t count = std::size_t{data[at]} * data[at + 1];
        if (at + 2 + count > data.size()) break;
        icon.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(at + 2),
                           data.begin() + static_cast<std::ptrdiff_t>(at + 2 + count));
        icons.push_back(std::move(icon));
        at += 2 + count;
      }
      return icons;
    }
    const QIcon icon = widget.windowIcon();
    for (const QSize size : icon.availableSizes()) {
      const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
      NativeIcon seen{image.width(), image.height(), {}};
      for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        seen.pixels.insert(seen.pixels.end(), row, row + image.width());
      }
      icons.push_back(std::move(seen));
    }
    return icons;
  }

  void Type(const Named& window, Typed key, Modifiers modifiers) override {
    QWidget& widget = WindowOf(window);
    if (!x11_) {
      const Qt::Key qt_key = key == Typed::Enter   ? Qt::Key_Return
                             : key == Typed::Space ? Qt::Key_Space
                                                   : Qt::Key_Escape;
      QTest::keyClick(widget.focusWidget(), qt_key, QtModifiers(modifiers));
      return;
    }
    Activate(Id(widget));
    std::string keys;
    if (modifiers.shift) keys += "shift+";
    if (modifiers.control) keys += "ctrl+";
    if (modifiers.alt) keys += "alt+";
    keys += key == Typed::Enter ? "Return" : key == Typed::Space ? "space" : "Escape";
    XdoTool("key " + keys);
    // With Alt, the window manager may have opened the window's menu, which takes the keyboard.
    if (modifiers.alt) XdoTool("key Escape");
  }
  void ClickButton(const Named& window) override {
    auto* button = WindowOf(window).findChild<QPushButton*>();
    if (!x11_) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
    Click(*button, button->rect().center());
  }
  void RequestClose(const Named& window) override {
    QWidget& widget = WindowOf(window);
    if (!x11_) {
      // What Qt hands the window when its system asks it to close.
      QCloseEvent request;
      QCoreApplication::sendEvent(widget.windowHandle(), &request);
      return;
    }
    // As a task bar asks: the window manager then sends the window WM_DELETE_WINDOW.
    x11_->AskManager(Id(widget), "_NET_CLOSE_WINDOW", 0, 2);
  }
  void Resize(const Named& window, Size inner) override {
    QWidget& widget = WindowOf(window);
    if (!x11_) {
      widget.resize(inner.width, inner.height);
      return;
    }
    // As a drag of the frame does: through the window manager, which resizes the window.
    const std::uint32_t width_and_height = (1u << 10) | (1u << 11) | (2u << 12);
    x11_->AskManager(Id(widget), "_NET_MOVERESIZE_WINDOW", width_and_height, 0, 0,
                     static_cast<std::uint32_t>(Physical(inner.width)),
                     static_cast<std::uint32_t>(Physical(inner.height)));
  }
  // A click on the bar's arrow that scrolls on, where the style draws it.
  void ScrollOn(const Named& window, Orientation orientation) override {
    QScrollBar* bar = Bar(window, orientation);
    if (bar == nullptr) throw std::runtime_error("no scroll bar shown");
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.subControls = QStyle::SC_All;
    if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    const QPoint arrow =
        bar->style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar)
            .center();
    if (!x11_) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, arrow);
      return;
    }
    Click(*bar, arrow);
  }
  void DestroyFromOutside(const Named& window) override {
    // Checked, so that the server has done it before the connection goes: requests a closing
    // client leaves unanswered may be dropped.
    xcb_connection_t* c = x11_->Connection();
    std::free(xcb_request_check(c, xcb_destroy_window_checked(c, Id(WindowOf(window)))));
  }
  void ActivateAgain(const Named& window) override {
    QWidget& widget = WindowOf(window);
    QWidget another;
    another.setWindowTitle("Another window");
    another.resize(100, 50);
    another.show();
    Wait([&] { return another.windowHandle() != nullptr && another.windowHandle()->isExposed(); },
         5s);
    if (x11_) {
      Activate(another.winId());
    } else {
      another.activateWindow();
    }
    Wait([&] { return another.isActiveWindow(); }, 5s);
    if (QWidget* focused = widget.focusWidget()) focused->clearFocus();
    if (x11_) {
      Activate(Id(widget));
    } else {
      widget.activateWindow();
    }
    Wait([&] { return widget.isActiveWindow(); }, 5s);
  }
  // What Qt hands the application when the system's locale changes.
  void ChangeSettings() override {
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LocaleChange));
  }
  void RestoreApplication() override {}
  std::string ApplicationTitle() override { return {}; }
  void ChangeDensity(const Named& /*window*/, int /*pixels_per_inch*/) override {}
  // The window manager stopped, as one held up under load; it answers nothing meanwhile.
  void HoldFrames(std::chrono::milliseconds hold) override {
    if (holder_.joinable()) holder_.join();
    if (hold <= 0ms || !x11_) return;
    const pid_t manager = WindowManager();
    if (manager == 0) throw std::runtime_error("no window manager found on this display");
    const std::vector<std::uint32_t> frame = StatedFrame(*x11_);
    kill(manager, SIGSTOP);
    holder_ = std::thread([manager, hold, frame] {
      std::this_thread::sleep_for(hold);
      AnswerAsAHeldUpManager(frame);
      // Time for the program to take those answers alone, before the manager's own.
      std::this_thread::sleep_for(200ms);
      kill(manager, SIGCONT);
    });
  }
  void Busy(std::chrono::milliseconds how_long) override { std::this_thread::sleep_for(how_long); }

  std::vector<SeenBox> Boxes() override { return boxes_; }
  void KeepBoxesOpen(bool keep) override { keep_boxes_ = keep; }
  bool BoxOpen() override {
    const auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible();
  }
  std::string StandardErrorOf(const std::function<void()>& work) override {
    std::fflush(stderr);
    FILE* captured = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(captured), STDERR_FILENO);
    work();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    std::rewind(captured);
    for (int c; (c = std::fgetc(captured)) != EOF;) text += static_cast<char>(c);
    std::fclose(captured);
    return text;
  }
  std::string ModuleName() override {
    return std::filesystem::read_symlink("/proc/self/exe").filename().string();
  }
  bool InImage(std::uintptr_t /*address*/) override { return false; }

 private:
  static bool OnX11() { return QGuiApplication::platformName() == "xcb"; }

  static QWidget& WindowOf(const Named& window) {
    const QString caption = QString::fromStdString(window.caption);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->windowTitle() == caption && qobject_cast<QMessageBox*>(widget) == nullptr) {
        return *widget;
      }
    }
    throw std::runtime_error("no window captioned " + window.caption);
  }
  static xcb_window_t Id(QWidget& widget) { return static_cast<xcb_window_t>(widget.winId()); }

  static QWidget* Control(const Named& window, std::size_t index) {
    std::vector<QWidget*> controls;
    for (QWidget* child : WindowOf(window).findChildren<QWidget*>()) {
      if (qobject_cast<QLabel*>(child) != nullptr || qobject_cast<QPushButton*>(child) != nullptr) {
        controls.push_back(child);
      }
    }
    return controls.at(index);
  }
  static QScrollBar* Bar(const Named& window, Orientation orientation) {
    const Qt::Orientation wanted =
        orientation == Orientation::Horizontal ? Qt::Horizontal : Qt::Vertical;
    for (QScrollBar* bar : WindowOf(window).findChildren<QScrollBar*>()) {
      if (bar->orientation() == wanted && bar->isVisible()) return bar;
    }
    return nullptr;
  }

  // The X server's pixels in Qt's logical ones, and back.
  static qreal Ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }
  static int Logical(int pixels) { return qRound(pixels / Ratio()); }
  static int Physical(int pixels) { return qRound(pixels * Ratio()); }
  static Rect Logical(const Rect& r) {
    return {Logical(r.left), Logical(r.top), Logical(r.width), Logical(r.height)};
  }

  // The window takes the keyboard, by the window manager's leave.
  void Activate(WId window) {
    XdoTool("windowactivate --sync " + std::to_string(window));
    Wait([] { return false; }, 50ms);
  }
  // A click of the mouse, through the X server, at a point of a widget: where the server has
  // the window, and the widget where Qt drew it inside.
  void Click(QWidget& widget, QPoint at) {
    QWidget& window = *widget.window();
    Activate(Id(window));
    const Rect inner = x11_->Area(Id(window));
    const QPoint in_window = widget.mapTo(&window, at);
    XdoTool("mousemove " + std::to_string(inner.left + Physical(in_window.x())) + " " +
            std::to_string(inner.top + Physical(in_window.y())) + " click 1");
  }

  Backend& backend_;
  std::unique_ptr<X11> x11_;
  QTimer boxes_timer_;
  std::vector<SeenBox> boxes_;
  QPointer<QMessageBox> seen_box_;
  bool keep_boxes_ = false;
  std::thread holder_;
};

}  // namespace

std::unique_ptr<Probe> MakeProbe() { return std::make_unique<QtProbe>(); }

}  // namespace velmorin::forms::contract
