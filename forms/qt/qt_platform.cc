// The form layer's backend on Qt 6 Widgets (X11 and Wayland alike, through Qt).
//
// Qt only draws and delivers events here: the window is a plain top-level QWidget whose controls
// sit on a viewport child beside two scroll bars of its own, placed exactly where the shared
// layer says; nothing is laid out by Qt. Coordinates are Qt's device-independent pixels, so Qt's
// own high-density scaling applies underneath the layer's text-height rule. Qt must never see a
// C++ exception: the layer's event sinks catch everything themselves.
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimerEvent>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "forms/backend.h"
#include "forms/qt/x11_frame.h"

namespace velmorin::forms {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

QFont ToQFont(const Font& font) {
  QFont qfont(ToQString(font.name));
  qfont.setPixelSize(font.height > 0 ? font.height : 1);
  qfont.setBold(font.style == FontStyle::Bold);
  return qfont;
}

Margins FrameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

class NativeWindow final : public QWidget {
 public:
  explicit NativeWindow(WindowEvents& events) : events_(events) {
    // The classic dialog colour: the palette's button face, following changes of the theme.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    viewport_ = new QWidget(this);
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {horizontal_, vertical_}) {
      bar->setFocusPolicy(Qt::NoFocus);
      bar->hide();
    }
    QObject::connect(horizontal_, &QScrollBar::valueChanged,
                     [this](int value) { events_.Scrolled(Orientation::Horizontal, value); });
    QObject::connect(vertical_, &QScrollBar::valueChanged,
                     [this](int value) { events_.Scrolled(Orientation::Vertical, value); });
    LayOut();
  }

  QWidget* Viewport() const { return viewport_; }

  void SetScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) {
    Apply(*horizontal_, horizontal);
    Apply(*vertical_, vertical);
    LayOut();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // the layer decides what closing means
    events_.CloseRequested();
  }

  void resizeEvent(QResizeEvent* /*event*/) override {
    LayOut();
    events_.Resized({width(), height()});
  }

  // The window manager's frame arrives after mapping, and with it the window moves.
  void moveEvent(QMoveEvent* /*event*/) override { ReportFrame(); }
  void showEvent(QShowEvent* /*event*/) override { ReportFrame(); }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) {
      const Qt::WindowStates state = windowState();
      events_.StateChanged(state & Qt::WindowMinimized   ? WindowState::Minimized
                           : state & Qt::WindowMaximized ? WindowState::Maximized
                                                         : WindowState::Normal);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
      events_.Activated();
    }
    QWidget::changeEvent(event);
  }

 private:
  void ReportFrame() {
    const Margins frame = FrameOf(*this);
    if (frame == frame_) return;
    frame_ = frame;
    events_.FrameChanged(frame);
  }

  static void Apply(QScrollBar& bar, const ScrollBar& state) {
    const QSignalBlocker quiet(&bar);
    bar.setRange(0, std::max(0, state.range - state.page));
    bar.setPageStep(state.page);
    bar.setValue(state.position);
    bar.setVisible(state.visible);
  }

  void LayOut() {
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int v_width = vertical_->isVisibleTo(this) ? extent : 0;
    const int h_height = horizontal_->isVisibleTo(this) ? extent : 0;
    viewport_->setGeometry(0, 0, std::max(0, width() - v_width), std::max(0, height() - h_height));
    horizontal_->setGeometry(0, height() - extent, std::max(0, width() - v_width), extent);
    vertical_->setGeometry(width() - extent, 0, extent, std::max(0, height() - h_height));
  }

  WindowEvents& events_;
  Margins frame_;
  QWidget* viewport_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
};

class QtLabel final : public LabelPeer {
 public:
  explicit QtLabel(QWidget* parent) : label_(new QLabel(parent)) {
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setFocusPolicy(Qt::NoFocus);
  }
  ~QtLabel() override { delete label_; }
  QtLabel(const QtLabel&) = delete;
  QtLabel& operator=(const QtLabel&) = delete;

  void SetBounds(const Rect& b) override { label_->setGeometry(b.left, b.top, b.width, b.height); }
  void SetText(const std::string& text) override { label_->setText(ToQString(text)); }
  void SetFont(const Font& font) override { label_->setFont(ToQFont(font)); }

 private:
  QLabel* label_;
};

// Enter and Space go to the layer first; what it uses, the native button must not see.
class KeyFilter final : public QObject {
 public:
  explicit KeyFilter(ButtonEvents& events) : events_(events) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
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
      case Qt::Key_Escape:
        key = Key::Escape;
        break;
      default:
        return QObject::eventFilter(watched, event);
    }
    const Qt::KeyboardModifiers held = key_event->modifiers();
    const Modifiers modifiers{.shift = held.testFlag(Qt::ShiftModifier),
                              .control = held.testFlag(Qt::ControlModifier),
                              .alt = held.testFlag(Qt::AltModifier)};
    return events_.KeyPressed(key, modifiers);
  }

 private:
  ButtonEvents& events_;
};

class QtButton final : public ButtonPeer {
 public:
  QtButton(QWidget* parent, ButtonEvents& events)
      : button_(new QPushButton(parent)), filter_(events) {
    button_->setAutoDefault(false);
    button_->setDefault(false);
    button_->setFocusPolicy(Qt::StrongFocus);
    button_->installEventFilter(&filter_);
    QObject::connect(button_, &QPushButton::clicked, [&events] { events.Clicked(); });
  }
  ~QtButton() override { delete button_; }
  QtButton(const QtButton&) = delete;
  QtButton& operator=(const QtButton&) = delete;

  void SetBounds(const Rect& b) override { button_->setGeometry(b.left, b.top, b.width, b.height); }
  void SetText(const std::string& text) override { button_->setText(ToQString(text)); }
  void SetFont(const Font& font) override { button_->setFont(ToQFont(font)); }
  void SetFocus() override { button_->setFocus(Qt::OtherFocusReason); }

 private:
  QPushButton* button_;
  KeyFilter filter_;
};

class QtWindow final : public WindowPeer {
 public:
  explicit QtWindow(WindowEvents& events) : window_(std::make_unique<NativeWindow>(events)) {}

  void SetCaption(const std::string& caption) override {
    window_->setWindowTitle(ToQString(caption));
  }
  void SetIcon() override {
    // Every size the program carries: the desktop picks the one it shows at each place.
    const QDir sizes(QStringLiteral(":/velmorin/icons"));
    QIcon icon;
    for (const QString& name : sizes.entryList(QDir::Files)) icon.addFile(sizes.filePath(name));
    if (!icon.isNull()) window_->setWindowIcon(icon);
  }
  void SetInnerSize(Size inner) override { window_->resize(inner.width, inner.height); }
  Margins Frame() const override {
    if (window_->isVisible()) return FrameOf(*window_);
    if (!asked_frame_) {
      asked_frame_ = true;
      frame_before_mapping_ = FrameBeforeMapping(*window_);
    }
    return frame_before_mapping_.value_or(FrameOf(*window_));
  }
  void MoveTo(Point outer) override {
    // Qt places a hidden window's frame itself only when it does not know the frame yet; with
    // the frame known beforehand, the inner area goes where it has to be.
    if (!window_->isVisible() && frame_before_mapping_) {
      window_->setGeometry(outer.x + frame_before_mapping_->left,
                           outer.y + frame_before_mapping_->top, window_->width(),
                           window_->height());
    } else {
      window_->move(outer.x, outer.y);
    }
  }
  void Show(WindowState state) override {
    switch (state) {
      case WindowState::Normal:
        window_->showNormal();
        break;
      case WindowState::Maximized:
        window_->showMaximized();
        break;
      case WindowState::Minimized:
        window_->showMinimized();
        break;
    }
  }
  void Hide() override { window_->hide(); }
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
  mutable bool asked_frame_ = false;
  mutable std::optional<Margins> frame_before_mapping_;
};

class QtTimer final : public QObject, public TimerPeer {
 public:
  explicit QtTimer(TimerEvents& events) : events_(events) {}
  ~QtTimer() override { QtTimer::Stop(); }

  bool Start(unsigned interval_ms) override {
    Stop();
    id_ = startTimer(static_cast<int>(interval_ms));
    return id_ != 0;
  }
  void Stop() override {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == id_) events_.Tick();
  }

 private:
  TimerEvents& events_;
  int id_ = 0;
};

// The application's side of the system: a change of locale is a change of the user's settings.
class SettingsFilter final : public QObject {
 public:
  ApplicationEvents* events = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LocaleChange && watched == qApp && events != nullptr) {
      events->SettingsChanged();
    }
    return QObject::eventFilter(watched, event);
  }
};

// The first platform plugin that Qt looked for at start-up and did not find, if any.
QString& MissingPlatformPlugin() {
  static QString name;
  return name;
}

// Qt's failure to reach any display is fatal inside Qt; say it in one line and end cleanly. Qt
// tries the platform plugins in turn, Wayland's first when the session offers Wayland, and says
// of each that is not installed that it could not find it: that is then the real cause.
void OnStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  static const QString kNotFound = QStringLiteral("Could not find the Qt platform plugin \"");
  if (type != QtFatalMsg) {
    if (MissingPlatformPlugin().isEmpty() && qstrcmp(context.category, "qt.qpa.plugin") == 0 &&
        message.startsWith(kNotFound)) {
      MissingPlatformPlugin() = message.mid(kNotFound.size()).section(u'"', 0, 0);
    }
    return;
  }
  const QString& missing = MissingPlatformPlugin();
  if (missing.isEmpty()) {
    std::fputs("velmorin: cannot open a display to show the window on\n", stderr);
  } else if (missing.startsWith(QStringLiteral("wayland"))) {
    // Debian ships Qt's Wayland plugins apart from Qt's own library, which carries the X11 one.
    std::fprintf(stderr,
                 "velmorin: cannot show the window on Wayland: Qt's platform plugin \"%s\" is not "
                 "installed (package qt6-wayland)\n",
                 missing.toLocal8Bit().constData());
  } else {
    std::fprintf(stderr,
                 "velmorin: cannot show the window: Qt's platform plugin \"%s\" is not installed\n",
                 missing.toLocal8Bit().constData());
  }
  std::fflush(stderr);
  std::_Exit(1);
}

class QtPlatform final : public Platform {
 public:
  QtPlatform() {
    // Qt takes its own options from argv; the user's command line must change nothing.
    static int argc = 1;
    static char name[] = "velmorin";
    static char* argv[] = {name, nullptr};
    const QtMessageHandler previous = qInstallMessageHandler(OnStartupMessage);
    app_ = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    QGuiApplication::setDesktopFileName(QStringLiteral("velmorin"));
    // The layer ends the loop; an error box closed before the window shows must not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(&settings_);
  }
  ~QtPlatform() override { qApp->removeEventFilter(&settings_); }
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  std::unique_ptr<WindowPeer> CreateWindow(WindowEvents& events) override {
    return std::make_unique<QtWindow>(events);
  }
  std::unique_ptr<TimerPeer> CreateTimer(TimerEvents& events) override {
    return std::make_unique<QtTimer>(events);
  }
  int PixelsPerInch() const override {
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
  }
  int TextHeight(const Font& font) const override { return Metrics(font).height(); }
  Size TextExtent(const Font& font, const std::string& text) const override {
    const QFontMetrics& metrics = Metrics(font);
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
  }
  Size VirtualScreenSize() const override {
    const QSize size = QGuiApplication::primaryScreen()->virtualSize();
    return {size.width(), size.height()};
  }
  Size ScrollBarThickness() const override {
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {extent, extent};
  }
  int LaunchShowCommand() const override { return 1; }  // no launch show command here
  void SetApplicationTitle(const std::string& /*title*/) override {
    // Linux task bars show each window's own caption; there is no application entry to name.
  }
  void MinimizeApplication() override {
    // Without an application entry of its own there is nothing to leave minimised: the
    // application counts as restored at once, once the loop runs.
    QMetaObject::invokeMethod(
        qApp,
        [this] {
          if (loop_events_ != nullptr) loop_events_->Restored();
        },
        Qt::QueuedConnection);
  }

  void RunLoop(ApplicationEvents& application) override {
    if (!quit_) {
      loop_events_ = &application;
      settings_.events = &application;
      QApplication::exec();
      settings_.events = nullptr;
      loop_events_ = nullptr;
    }
    quit_ = false;
  }
  // exit, not quit: quit would first ask every window to close.
  void Quit() override {
    quit_ = true;
    QCoreApplication::exit(0);
  }

  void ErrorBox(const std::string& caption, const std::string& text) override {
    QMessageBox box(QMessageBox::Critical, ToQString(caption), ToQString(text), QMessageBox::Ok);
    box.exec();
  }
  void FatalErrorBox(const std::string& caption, const std::string& text) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    ErrorBox(caption, text);
  }
  std::string ModuleName() const override { return program_invocation_short_name; }
  std::optional<std::uintptr_t> CodeAddress(const void* /*address*/) const override {
    return std::nullopt;  // meaningless under address-space randomisation
  }

 private:
  const QFontMetrics& Metrics(const Font& font) const {
    for (const auto& [key, metrics] : metrics_) {
      if (key == font) return metrics;
    }
    if (metrics_.size() >= 8) metrics_.erase(metrics_.begin());
    metrics_.emplace_back(font, QFontMetrics(ToQFont(font)));
    return metrics_.back().second;
  }

  std::unique_ptr<QApplication> app_;
  SettingsFilter settings_;
  ApplicationEvents* loop_events_ = nullptr;
  bool quit_ = false;
  mutable std::vector<std::pair<Font, QFontMetrics>> metrics_;
};

}  // namespace

// Never destroyed: by the time static objects go, Qt's own globals are gone, and tearing the
// QApplication down then crashes. The system takes the connection down with the process.
Platform& NativePlatform() {
  static QtPlatform* const platform = new QtPlatform;
  return *platform;
}

}  // namespace velmorin::forms
