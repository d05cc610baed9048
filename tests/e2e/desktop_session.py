#!/usr/bin/python3
"""A private X desktop for driving a program's window from outside, as a user and a screen
reader would: Xvfb on a free display, the openbox window manager, a session D-Bus and the AT-SPI
accessibility bus. Used by the end-to-end tests, the window benchmark and the run script.
WaylandSession is the same without X: a headless Weston compositor in place of Xvfb and openbox.
WineSession is where every Windows program of the project runs under Wine: a virtual display of
its own that Wine's desktop fills, and a Wine prefix of its own.

Everything here looks at the program only from outside (X properties, AT-SPI, /proc), so the
same code measures the bare Qt baseline and the real program alike. X properties are read through
Debian's python3-xlib; xdotool gives the user's input.
"""

import fcntl
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import warnings

from Xlib import X
from Xlib import display as xdisplay
from Xlib import error as xerror
from Xlib.protocol import event as xevent

SCREEN = (1280, 1024)
# Runs a program with its clocks moved in a time namespace; exits with SKIPPED where there is none.
TIME_SHIFT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                          "time_shift.py")
SKIPPED = 77
CAPTION = "Velmorin...."
# The window's inner area at 96 dpi, in the faces its package depends on (DejaVu Sans for its
# "MS Sans Serif" at 11 px: 13 px high, as the window was laid out for).
INNER_SIZE = (377, 91)
BUTTON = "Chiudi"
START_LINE = re.compile(r"^ Acceso il :  (?P<date>.+)  alle\.\.\.:  (?P<time>.+)$")
RUNNING_LINE = re.compile(
    r"^ Per : (?P<d>\d+) giorni (?P<h>\d+) ore (?P<m>\d+) minuti (?P<s>\d+) secondi$")


def centred(screen, size):
    """(left, top) of a window whose outer size is `size` when the program centres it on
    `screen`: never above or left of the screen."""
    return tuple(max(0, (s - n) // 2) for s, n in zip(screen, size))


class Timeout(AssertionError):
    pass


def poll(what, condition, timeout, interval=0.05):
    """Calls condition() until it gives a true value and returns that value; fails with `what`
    when `timeout` seconds pass first."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Timeout(f"no {what} within {timeout} s")
        time.sleep(interval)


def running_seconds(line):
    """The seconds that a running-time line stands for, or None when it is not one."""
    match = RUNNING_LINE.match(line or "")
    if not match:
        return None
    return ((int(match["d"]) * 24 + int(match["h"])) * 60 + int(match["m"])) * 60 + int(match["s"])


def next_lines(program, running, timeout):
    """The program's two lines once the running-time line no longer reads `running`, and the
    seconds that took; fails when it takes more than `timeout` seconds."""
    asked_at = time.monotonic()
    lines = poll("new running-time line",
                 lambda: (lambda lines: lines if lines and lines[1] != running else None)(
                     program.lines()), timeout)
    return lines, time.monotonic() - asked_at


def start_instant_candidates(uptime, slack=2):
    """The ways a start instant line may write the local time now - uptime, give or take
    `slack` seconds: day, month and year in any of the usual orders, the year with two or four
    digits, the hour on a 24- or 12-hour clock."""
    boot = time.time() - uptime
    found = set()
    for offset in range(-slack, slack + 1):
        t = time.localtime(boot + offset)
        clocks = {(t.tm_hour, t.tm_min, t.tm_sec), ((t.tm_hour + 11) % 12 + 1, t.tm_min, t.tm_sec)}
        for year in (t.tm_year, t.tm_year % 100):
            for date in ((t.tm_mday, t.tm_mon, year), (t.tm_mon, t.tm_mday, year),
                         (year, t.tm_mon, t.tm_mday)):
                found |= {(date, clock) for clock in clocks}
    return found


def numbers(text):
    return tuple(int(n) for n in re.findall(r"\d+", text))


def system_uptime():
    with open("/proc/uptime") as f:
        return float(f.read().split()[0])


def mapped_fonts(pid):
    """The font files that process `pid` has mapped: the faces it draws in, as FreeType opens
    them, whichever family names it asked for."""
    with open(f"/proc/{pid}/maps") as f:
        paths = {line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) == 6}
    return sorted(p for p in paths if re.search(r"\.(ttf|otf|pfb|pcf(\.gz)?)$", p, re.I))


class _Helper:
    """A background process of the session, in a process group of its own so that whatever it
    starts (the AT-SPI launcher starts a bus and a registry) ends with it."""

    def __init__(self, argv, env, log, pass_fds=()):
        self.name = os.path.basename(argv[0])
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=log, pass_fds=pass_fds, start_new_session=True)

    def stop(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                pass
            os.killpg(self.process.pid, signal.SIGKILL)  # whatever of the group is left
        except ProcessLookupError:
            pass  # the whole group has ended
        self.process.wait()


def _read_line(fd, timeout, what):
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise Timeout(f"no {what} within {timeout} s")
        chunk = os.read(fd, 4096)
        if not chunk:
            raise Timeout(f"{what}: the process ended first")
        data += chunk
    os.close(fd)
    return data.decode().strip()


class _X11:
    """One connection to the X server for what the command-line tools do slowly or not at all:
    finding a program's mapped windows quickly enough to time its start, reading their
    properties, and asking the window manager to close a window the way a close box or a task
    bar does."""

    def __init__(self, display, authority=None):
        # The library takes the cookie's file from this process's environment.
        saved = os.environ.get("XAUTHORITY")
        if authority:
            os.environ["XAUTHORITY"] = authority
        try:
            self.display = xdisplay.Display(display)
        finally:
            if saved is None:
                os.environ.pop("XAUTHORITY", None)
            else:
                os.environ["XAUTHORITY"] = saved
        # A window may go away between two requests; nothing of it is worth a report.
        self.display.set_error_handler(lambda error, request: None)
        self.root = self.display.screen().root

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def _window(self, xid):
        return self.display.create_resource_object("window", xid)

    def cardinals(self, window, name):
        """A 32-bit property as a list of numbers; empty when the window has none."""
        try:
            prop = self._window(window).get_full_property(self.atom(name), X.AnyPropertyType)
        except xerror.XError:
            return []
        if prop is None or prop.format != 32:
            return []
        return [value & 0xFFFFFFFF for value in prop.value]

    def text(self, window, name):
        """A UTF-8 text property; None when the window has none."""
        try:
            prop = self._window(window).get_full_property(self.atom(name),
                                                          self.atom("UTF8_STRING"))
        except xerror.XError:
            return None
        if prop is None or prop.format != 8:
            return None
        value = prop.value
        return value.decode() if isinstance(value, bytes) else value

    def viewable(self, window):
        try:
            return self._window(window).get_attributes().map_state == X.IsViewable
        except xerror.XError:
            return False

    def client_rect(self, window):
        """(left, top, width, height) of the window's own area on the screen."""
        target = self._window(window)
        geometry = target.get_geometry()
        corner = self.root.translate_coords(target, 0, 0)
        return corner.x, corner.y, geometry.width, geometry.height

    def until_a_window_is_managed(self, timeout):
        """Maps throwaway windows, one after another, until the window manager manages one; then
        destroys it. A manager may name itself before it handles the windows mapped meanwhile:
        openbox never manages a window mapped in its first moments."""

        def managed():
            window = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            window.map()
            self.display.sync()
            try:
                deadline = time.monotonic() + 0.1
                while time.monotonic() < deadline:
                    if window.id in self.cardinals(self.root.id, "_NET_CLIENT_LIST"):
                        return True
                    time.sleep(0.005)
                return False
            finally:
                window.destroy()
                self.display.sync()

        poll("window manager that manages windows", managed, timeout, interval=0)

    def managed_windows(self, pid):
        """The windows of process `pid` that the window manager manages and has mapped."""
        return [w for w in self.cardinals(self.root.id, "_NET_CLIENT_LIST")
                if self.cardinals(w, "_NET_WM_PID") == [pid] and self.viewable(w)]

    def request_close(self, window):
        """_NET_CLOSE_WINDOW to the root window: the window manager answers it by sending the
        client WM_DELETE_WINDOW, as for a click on the close box. The request comes from a pager
        or task bar (2), as a user's would, at CurrentTime (0)."""
        message = xevent.ClientMessage(window=self._window(window),
                                       client_type=self.atom("_NET_CLOSE_WINDOW"),
                                       data=(32, [0, 2, 0, 0, 0]))
        self.root.send_event(message,
                             event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.sync()


class FrameWatch:
    """Where the window manager maps the frame of a program's window, and every move of it from
    then on, as X's events on the root window tell them: what a user sees of the window's place.
    Started before the program, so that nothing of its start is missed."""

    def __init__(self, display):
        self.display = xdisplay.Display(display)
        self.display.set_error_handler(lambda error, request: None)
        root = self.display.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")

    def close(self):
        self.display.close()

    def _pid(self, window):
        try:
            prop = window.get_full_property(self.pid_atom, X.AnyPropertyType)
        except xerror.XError:
            return None
        return list(prop.value) if prop is not None else None

    def places(self, pid, settle=1.0, timeout=60):
        """(left, top, width, height) of the frame of process `pid`'s window when it was mapped,
        then after each move within `settle` seconds of that."""
        frames = {}  # every top-level window's last geometry, the frames among them
        frame = None
        places = []
        deadline = time.monotonic() + timeout
        settled_at = None
        while time.monotonic() < (settled_at or deadline):
            if not self.display.pending_events():
                time.sleep(0.001)
                continue
            event = self.display.next_event()
            if event.type in (X.CreateNotify, X.ConfigureNotify):
                frames[event.window.id] = (event.x, event.y, event.width, event.height)
                if places and event.window.id == frame and frames[frame] != places[-1]:
                    places.append(frames[frame])
            elif event.type == X.ReparentNotify and self._pid(event.window) == [pid]:
                frame = event.parent.id
            elif event.type == X.MapNotify and frame is not None and event.window.id == frame:
                places.append(frames[frame])
                settled_at = time.monotonic() + settle
        if not places:
            raise Timeout(f"no frame mapped for process {pid} within {timeout} s")
        return places


class Window:
    """A top-level X window of a program."""

    def __init__(self, session, xid):
        self.session = session
        self.xid = xid

    def client_rect(self):
        """(left, top, width, height) of the client area on the screen."""
        return self.session.x11.client_rect(self.xid)

    def frame_extents(self):
        """(left, right, top, bottom) that the window manager's frame adds, once it says so."""
        extents = self.session.x11.cardinals(self.xid, "_NET_FRAME_EXTENTS")
        return tuple(extents) if len(extents) == 4 else None

    def outer_rect(self):
        """(left, top, width, height) of the window with its frame."""
        extents = poll("frame extents", self.frame_extents, 10)
        left, top, width, height = self.client_rect()
        return (left - extents[0], top - extents[2], width + extents[0] + extents[1],
                height + extents[2] + extents[3])

    def icons(self):
        """The window's icons from _NET_WM_ICON: (width, height, ARGB pixels row by row)."""
        data = self.session.x11.cardinals(self.xid, "_NET_WM_ICON")
        icons = []
        while len(data) >= 2:
            width, height = data[0], data[1]
            icons.append((width, height, data[2:2 + width * height]))
            data = data[2 + width * height:]
        return icons

    def title(self):
        return self.session.x11.text(self.xid, "_NET_WM_NAME")

    def active(self):
        x11 = self.session.x11
        return x11.cardinals(x11.root.id, "_NET_ACTIVE_WINDOW") == [self.xid]

    def activate(self):
        if not self.active():
            self.session.run(["xdotool", "windowactivate", "--sync", str(self.xid)])
        poll("active window", self.active, 10)

    def request_close(self):
        self.session.x11.request_close(self.xid)


class Program:
    """A program started on the session's display."""

    def __init__(self, session, argv, env):
        self.session = session
        self.stderr_path = os.path.join(session.directory, f"stderr-{time.monotonic_ns()}")
        with open(self.stderr_path, "wb") as stderr:
            self.started = time.monotonic()
            self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=stderr,
                                            start_new_session=True)
        self.pid = self.process.pid
        self._accessible = None

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Timeout(f"program {self.pid} still running after {timeout} s") from None

    def kill(self):
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()

    def _check_alive(self):
        if not self.running():
            raise AssertionError(f"program ended with exit code {self.process.returncode}; "
                                 f"its standard error:\n{self.stderr()}")

    def windows(self):
        """The program's top-level windows that the window manager has mapped."""
        self._check_alive()
        return [Window(self.session, xid) for xid in self.session.x11.managed_windows(self.pid)]

    def wait_window(self, timeout=30):
        """The program's one window, once the window manager has mapped and framed it."""
        def framed():
            windows = [w for w in self.windows() if w.frame_extents()]
            return windows[0] if len(windows) == 1 else None
        return poll("mapped window", framed, timeout)

    # AT-SPI: what a screen reader sees.

    def accessible(self, timeout=30, interval=0.05):
        """The program's application on the AT-SPI bus, looked for every `interval` seconds
        until it is there."""
        if self._accessible is None:
            self._accessible = poll("accessible application",
                                    lambda: self.session.atspi.application(self.pid) or
                                    self._check_alive(), timeout, interval)
        return self._accessible

    def accessible_nodes(self):
        """(role, name, node) for every node under the application."""
        atspi = self.session.atspi
        found = []

        def walk(node):
            for i in range(node.get_child_count()):
                child = node.get_child_at_index(i)
                if child is not None:
                    found.append((child.get_role(), child.get_name(), child))
                    walk(child)
        walk(self.accessible())
        atspi.pump()
        return found

    def lines(self):
        """The two label texts, start instant line first, as a screen reader reads them; None
        until both are there."""
        Atspi = self.session.atspi.Atspi
        try:
            labels = [name for role, name, _ in self.accessible_nodes()
                      if role == Atspi.Role.LABEL]
        except self.session.atspi.Error:  # the tree changes under us while the window comes up
            return None
        start = [t for t in labels if START_LINE.match(t)]
        running = [t for t in labels if RUNNING_LINE.match(t)]
        if len(labels) == 2 and len(start) == 1 and len(running) == 1:
            return start[0], running[0]
        return None

    def wait_lines(self, timeout=30):
        return poll("readable start and running-time lines", self.lines, timeout)

    def button(self):
        Atspi = self.session.atspi.Atspi
        buttons = [node for role, name, node in self.accessible_nodes()
                   if role == Atspi.Role.PUSH_BUTTON and name == BUTTON]
        if len(buttons) != 1:
            raise AssertionError(f"expected one button {BUTTON!r}, found {len(buttons)}")
        return buttons[0]

    def press_button(self):
        """The screen reader's way: the button's own AT-SPI action."""
        button = self.button()
        with warnings.catch_warnings():  # get_action_name's successor is not in Debian 12 yet
            warnings.simplefilter("ignore", DeprecationWarning)
            actions = [button.get_action_name(i) for i in range(button.get_n_actions())]
        button.do_action(actions.index("Press"))

    def click_button(self):
        """The mouse's way: a click in the middle of the button where AT-SPI says it is."""
        Atspi = self.session.atspi.Atspi
        box = self.button().get_extents(Atspi.CoordType.SCREEN)
        self.session.click(box.x + box.width // 2, box.y + box.height // 2)


class _Atspi:
    """AT-SPI in this process. libatspi takes the bus address from the environment when it
    connects and cannot connect again later, so it connects once the session exists."""

    def __init__(self, env):
        # Without X, no DISPLAY either: libatspi would look for the bus on that display first.
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            if name in env:
                os.environ[name] = env[name]
            else:
                os.environ.pop(name, None)
        with warnings.catch_warnings():  # gi's importer predates exec_module
            warnings.simplefilter("ignore", ImportWarning)
            import gi
            gi.require_version("Atspi", "2.0")
            from gi.repository import Atspi, GLib
        self.Atspi = Atspi
        self.Error = GLib.Error
        self.context = GLib.MainContext.default()
        Atspi.init()

    def pump(self):
        # The desktop's list of applications follows the registry's signals.
        while self.context.pending():
            self.context.iteration(False)

    def application(self, pid):
        """The application of process `pid`. With its GTK 3 theme, Qt starts GTK, which registers
        the process too, as an application without windows: of two, the one with windows, and
        none until one has them."""
        self.pump()
        desktop = self.Atspi.get_desktop(0)
        found = []
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    found.append((app, app.get_child_count() > 0))
            except self.Error:  # an application that is just going away
                continue
        with_windows = [app for app, windows in found if windows]
        app = with_windows[0] if with_windows else found[0][0] if len(found) == 1 else None
        if app is not None:
            # Read every property afresh: the texts change each second.
            app.set_cache_mask(self.Atspi.Cache.NONE)
        return app


class _Session:
    """What every session has, whatever shows its windows: a private directory and runtime
    directory, a session bus, the AT-SPI bus and this process's AT-SPI connection. A subclass
    starts its display server in _start_display and whatever runs on it in _start_desktop.

    Without `accessible`, the session has no AT-SPI bus: a process may then hold several
    sessions, one after another."""

    _atspi_bound = False

    def __init__(self, accessible=True):
        self._atspi = None
        self.accessible = accessible
        self.directory = tempfile.mkdtemp(prefix="velmorin-desktop-")
        self.helpers = []
        self.programs = []

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _helper(self, argv, env, pass_fds=()):
        with open(os.path.join(self.directory, f"{os.path.basename(argv[0])}.log"), "wb") as log:
            self.helpers.append(_Helper(argv, env, log, pass_fds))

    def _start(self):
        if self.accessible:
            if _Session._atspi_bound:
                raise RuntimeError("libatspi connects once per process: one desktop session each")
            _Session._atspi_bound = True
        runtime = os.path.join(self.directory, "runtime")
        os.mkdir(runtime, 0o700)
        # Nothing of the desktop this runs in, if any, reaches the session.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                            "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER",
                            "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP")}
        env.update(XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(self.directory, "config"))
        if self.accessible:
            env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                       NO_AT_BRIDGE="0")
        else:
            # Nobody to talk to: the bridge would wait for a bus that never comes.
            env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
            env.update(QT_ACCESSIBILITY="0", NO_AT_BRIDGE="1")
        self._start_display(env)

        read_end, write_end = os.pipe()
        self._helper(["dbus-daemon", "--session", "--nofork", "--nosyslog",
                      f"--print-address={write_end}"], env, (write_end,))
        os.close(write_end)
        env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(read_end, 30, "session bus address")
        self.env = env

        if self.accessible:
            self._helper(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env)
            # Asking for the name's owner, unlike calling it, does not start a second launcher.
            poll("AT-SPI bus", lambda: "true" in self.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                 "string:org.a11y.Bus"]), 30)

        self._start_desktop(env)
        if self.accessible:
            self._atspi = _Atspi(env)

    def _start_display(self, env):
        raise NotImplementedError

    def _start_desktop(self, env):
        pass

    def _end_desktop(self):
        """Before the display server ends: this process's own connections to it go."""

    @property
    def atspi(self):
        return self._atspi

    def close(self):
        for program in self.programs:
            program.kill()
        self._end_desktop()
        for helper in reversed(self.helpers):
            helper.stop()
        shutil.rmtree(self.directory, ignore_errors=True)

    def logs(self):
        """The helpers' own output, for a failure report."""
        out = []
        for name in sorted(os.listdir(self.directory)):
            if name.endswith(".log"):
                with open(os.path.join(self.directory, name), errors="replace") as f:
                    out.append(f"--- {name}\n{f.read()}")
        return "\n".join(out)

    def run(self, argv):
        return subprocess.run(argv, env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def environment(self, env=None):
        """The session's environment; `env` adds to it, None values remove."""
        merged = {**self.env, **(env or {})}
        return {k: v for k, v in merged.items() if v is not None}

    def launch(self, argv, env=None):
        """Starts argv in the session, with its environment(env)."""
        program = Program(self, argv, self.environment(env))
        self.programs.append(program)
        return program


class DesktopSession(_Session):
    """Xvfb, openbox, a session bus and the AT-SPI bus, all private to this session. Without
    `window_manager` nothing takes keys or frames windows; with `cookie` the X server lets in
    only the clients that show its cookie, which the session's own environment holds
    (XAUTHORITY)."""

    def __init__(self, screen=SCREEN, accessible=True, window_manager=True, cookie=False):
        super().__init__(accessible)
        self.x11 = None
        self.screen = screen
        self.window_manager = window_manager
        self.cookie = cookie

    def _start_display(self, env):
        env["XDG_SESSION_TYPE"] = "x11"
        authority = []
        if self.cookie:
            cookies = os.path.join(self.directory, "cookies")
            secret = os.urandom(16).hex()
            subprocess.run(["xauth", "-q", "-f", cookies, "add", ":0", ".", secret], check=True,
                           capture_output=True)
            authority = ["-auth", cookies]
        # -displayfd: the server picks the first free display itself, so sessions run side by
        # side without racing for a number.
        read_end, write_end = os.pipe()
        width, height = self.screen
        self._helper(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                      f"{width}x{height}x24", "-nolisten", "tcp", "-noreset", *authority], env,
                     (write_end,))
        os.close(write_end)
        self.display = ":" + _read_line(read_end, 30, "display from Xvfb")
        env["DISPLAY"] = self.display
        if self.cookie:
            # The server takes any cookie of its file; clients look for their display's.
            subprocess.run(["xauth", "-q", "-f", cookies, "add", self.display, ".", secret],
                           check=True, capture_output=True)
            env["XAUTHORITY"] = cookies

    def _start_desktop(self, env):
        self.x11 = _X11(self.display, env.get("XAUTHORITY") if self.cookie else None)
        if not self.window_manager:
            return
        self._helper(["openbox", "--sm-disable"], env)
        poll("window manager",
             lambda: self.x11.cardinals(self.x11.root.id, "_NET_SUPPORTING_WM_CHECK"), 30)
        self.x11.until_a_window_is_managed(30)

    def _end_desktop(self):
        if self.x11:
            self.x11.close()
            self.x11 = None

    def _helper_named(self, name):
        return next(helper for helper in self.helpers if helper.name == name)

    def watch_frames(self):
        return FrameWatch(self.display)

    def signal_window_manager(self, sig):
        """SIGSTOP keeps the window manager from answering anything until SIGCONT: a manager
        under load, slowed down at will."""
        os.killpg(self._helper_named("openbox").process.pid, sig)

    def kill_server(self):
        """Ends the X server at once, as a crash would. This session's own connection is left
        unused from then on, not closed: closing speaks to the server."""
        self.x11 = None
        xvfb = self._helper_named("Xvfb")
        os.killpg(xvfb.process.pid, signal.SIGKILL)
        xvfb.process.wait()

    def click(self, x, y):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"])

    def key(self, keys):
        self.run(["xdotool", "key", "--clearmodifiers", keys])

    def text_drawn(self, program):
        """Whether both labels hold dark text on the screen where AT-SPI places them: the lines
        are drawn, not only set."""
        Atspi = self.atspi.Atspi
        labels = [node for role, _, node in program.accessible_nodes() if role == Atspi.Role.LABEL]
        path = os.path.join(self.directory, "label.png")
        for label in labels:
            box = label.get_extents(Atspi.CoordType.SCREEN)
            self.screenshot(path, (box.x, box.y, box.width, box.height))
            darkest = self.run(["convert", path, "-colorspace", "Gray", "-format",
                                "%[fx:minima]", "info:"])
            if float(darkest) > 0.3:
                return False
        return len(labels) == 2

    def screenshot(self, path, rect=None):
        """The screen, or the part of it at rect = (left, top, width, height), as PNG."""
        argv = ["import", "-window", "root"]
        if rect:
            argv += ["-crop", "{2}x{3}+{0}+{1}".format(*rect), "+repage"]
        self.run(argv + [f"png:{path}"])


# The environment of every Wine program of the project: a 64-bit prefix, Wine's own messages off.
# No installers for .NET and the HTML engine: nothing here needs them.
WINE_ENVIRONMENT = {"WINEDEBUG": "-all", "WINEARCH": "win64", "WINEDLLOVERRIDES": "mscoree,mshtml="}
# Wine's own fonts (Marlett, whose symbols the frame draws on its caption buttons, Tahoma, MS Sans
# Serif) are where fonts-wine puts them, a folder Debian's Wine 8 never looks in: without them the
# caption buttons show the letters "0 1 r". The prefix's Fonts folder is where it looks.
WINE_FONTS = "/usr/share/wine/fonts"
# A crashing program ends at once instead of waiting in the crash dialog; one desktop window of
# Wine's own, as large as the screen, gives every program the same screen, frames and focus rules
# whatever the X server.
WINE_SETTINGS = [
    ("HKCU\\Software\\Wine\\WineDbg", "ShowCrashDialog", "REG_DWORD", "0"),
    ("HKCU\\Software\\Wine\\Explorer", "Desktop", "REG_SZ", "Default"),
    ("HKCU\\Software\\Wine\\Explorer\\Desktops", "Default", "REG_SZ",
     "{0}x{1}".format(*SCREEN)),
]


def _wine_state():
    """What a prepared prefix was set up from: Wine's version, the settings, Wine's fonts."""
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True,
                             check=True).stdout.strip()
    fonts = sorted(f"{name} {os.path.getsize(os.path.join(WINE_FONTS, name))}"
                   for name in os.listdir(WINE_FONTS))
    return "\n".join([version, *map(repr, WINE_SETTINGS), *fonts]) + "\n"


def _end_wine_server(env):
    """Ends every program of the environment's prefix, and its server, and waits for that."""
    for flag in ("-k", "-w"):
        subprocess.run(["wineserver", flag], env=env, stderr=subprocess.DEVNULL, check=False,
                       timeout=60)


def prepare_wine_prefix(directory):
    """Makes the Wine prefix that every WineSession of `directory` starts from, its `prefix`,
    on first use, and sets it up again when Wine or its settings changed; otherwise leaves it
    as it is. Sessions must not run from it meanwhile."""
    os.makedirs(directory, exist_ok=True)
    prefix = os.path.join(directory, "prefix")
    stamp = os.path.join(directory, "prepared")
    with open(os.path.join(directory, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        # What sessions that were killed left.
        shutil.rmtree(os.path.join(directory, "runs"), ignore_errors=True)
        state = _wine_state()
        try:
            with open(stamp) as f:
                if f.read() == state:
                    return prefix
        except FileNotFoundError:
            pass
        with DesktopSession(accessible=False, window_manager=False) as session:
            env = session.environment({**WINE_ENVIRONMENT, "WINEPREFIX": prefix})
            _end_wine_server(env)
            # A prefix made by another Wine, or the first time: brought up to this one.
            for argv in (["wineboot", "-u"],
                         *(["wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"]
                           for key, name, kind, data in WINE_SETTINGS)):
                subprocess.run(argv, env=env, check=True, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=300)
            fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
            os.makedirs(fonts, exist_ok=True)
            for name in os.listdir(WINE_FONTS):
                shutil.copy2(os.path.join(WINE_FONTS, name), fonts)
            # Written out before the prefix is copied.
            _end_wine_server(env)
        with open(stamp, "w") as f:
            f.write(state)
    return prefix


def _copy_prefix(source, target):
    """A copy of a Wine prefix to run in, made at once: Wine's own programs and libraries, which
    it only reads, linked; the registry and the small files it writes in place copied."""
    def copy(src, dst):
        if os.path.getsize(src) > 65536 and not src.endswith(".reg"):
            try:
                os.link(src, dst)
                return
            except OSError:  # another file system
                pass
        shutil.copy2(src, dst)
    shutil.copytree(source, target, symlinks=True, copy_function=copy)


class WineSession(DesktopSession):
    """A virtual display of its own, as large as Wine's desktop, without a window manager (Wine
    draws its own frames), and a Wine prefix of its own, copied from the one prepared in
    `directory` (prepare_wine_prefix): sessions side by side share no registry, no Wine server
    and no desktop. Ending the session ends every program of its prefix, then removes it."""

    def __init__(self, directory):
        super().__init__(accessible=False, window_manager=False)
        self.wine_directory = directory
        self.prefix = None

    def _start_desktop(self, env):
        super()._start_desktop(env)
        template = os.path.join(self.wine_directory, "prefix")
        if not os.path.isfile(os.path.join(template, "system.reg")):
            raise RuntimeError(f"no Wine prefix prepared in {self.wine_directory}: "
                               "desktop_session.py --prepare-wine DIRECTORY makes it")
        runs = os.path.join(self.wine_directory, "runs")
        os.makedirs(runs, exist_ok=True)
        self.prefix = os.path.join(tempfile.mkdtemp(prefix="prefix-", dir=runs), "prefix")
        _copy_prefix(template, self.prefix)
        env.update(WINE_ENVIRONMENT, WINEPREFIX=self.prefix)

    def _end_desktop(self):
        if self.prefix:
            _end_wine_server(self.env)
            shutil.rmtree(os.path.dirname(self.prefix), ignore_errors=True)
            self.prefix = None
        super()._end_desktop()


class WaylandSession(_Session):
    """A headless Weston compositor, a session bus and the AT-SPI bus, and no X server: a
    program started here finds only WAYLAND_DISPLAY. Windows are seen through AT-SPI alone."""

    SOCKET = "wayland-velmorin"

    def _start_display(self, env):
        self._helper(["weston", "--backend=headless-backend.so", "--no-config",
                      f"--socket={self.SOCKET}", "--idle-time=0"], env)
        path = os.path.join(env["XDG_RUNTIME_DIR"], self.SOCKET)

        def listening():
            if self.helpers[-1].process.poll() is not None:
                raise AssertionError(f"weston ended at start:\n{self.logs()}")
            with socket.socket(socket.AF_UNIX) as client:
                try:
                    client.connect(path)
                    return True
                except OSError:
                    return False
        poll("Wayland compositor", listening, 30)
        env["WAYLAND_DISPLAY"] = self.SOCKET


def main(argv):
    """desktop_session.py [--wayland] -- COMMAND [ARGUMENT...]: runs COMMAND on a private X
    desktop with a window manager, or a private Wayland one, and exits with its exit code.
    desktop_session.py --wine DIRECTORY -- COMMAND [ARGUMENT...]: runs COMMAND, a Wine program,
    in a WineSession from the prefix prepared in DIRECTORY, and exits with its exit code.
    desktop_session.py --prepare-wine DIRECTORY: prepares that prefix (prepare_wine_prefix)."""
    # Ended from outside, the session still ends its helpers, which live in sessions of their own.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    if len(argv) == 2 and argv[0] == "--prepare-wine":
        print(f"Wine prefix ready: {prepare_wine_prefix(os.path.abspath(argv[1]))}")
        return 0
    make_session = lambda: DesktopSession(accessible=False)
    if argv[:1] == ["--wayland"]:
        make_session, argv = lambda: WaylandSession(accessible=False), argv[1:]
    elif len(argv) >= 2 and argv[0] == "--wine":
        wine, argv = os.path.abspath(argv[1]), argv[2:]
        make_session = lambda: WineSession(wine)
    if len(argv) < 2 or argv[0] != "--":
        sys.stderr.write(main.__doc__ + "\n")
        return 2
    with make_session() as session:
        return subprocess.run(argv[1:], env=session.env).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
