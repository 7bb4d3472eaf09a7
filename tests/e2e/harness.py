"""End-to-end harness: the real program of a test build, in a real window, against a local
HTTPS server that plays the trading application.

    with App(pages={"/": html("report('loaded', location.href)")}) as app:
        assert app.wait_report("loaded") == app.origin + "/"
        app.key("ctrl+q")
        assert app.wait_exit() == 0

Every launch gets its own display (an X server, Xvfb, or with TALLOWICK_E2E_BACKEND=wayland
a headless Wayland compositor: wayland.py), its own temporary HOME (XDG directories
inside), its own folder for the URL-opener stand-in's records and, when asked for, its own
session bus. Everything started here is ended here, by process id, and every file made here
is removed. Waits are bounded and event-driven, and a wait for a page's report fails as soon
as the program has ended, with its exit status and the end of its standard error.

The test builds, the certificate and the URL-opener stand-in are made by the CTest
fixture "e2e.prepare"; their paths come from the settings file named by the environment
variable TALLOWICK_E2E_SETTINGS (set by CTest). CTest runs each test program through
isolated.sh: in a network of its own (TALLOWICK_E2E_NETWORK=private), where the trading
origin's port and any other are its own, or else taking turns on the trading origin's port
(TALLOWICK_E2E_NETWORK=shared), where a server beside it asks the kernel for a free port
(TradingServer(port=0)).
"""

from __future__ import annotations

import ctypes
import http.server
import json
import os
import re
import select
import shutil
import signal
import ssl
import subprocess
import tempfile
import threading
import time
import typing
import unittest
import urllib.parse
from dataclasses import dataclass, field
from pathlib import Path

DEFAULT_TIMEOUT = 30.0  # seconds; a bound, never a pause
STDERR_LINES = 40  # how much of an ended program's standard error a failure shows


def load_settings() -> dict:
    path = os.environ.get("TALLOWICK_E2E_SETTINGS")
    if not path:
        raise RuntimeError(
            "TALLOWICK_E2E_SETTINGS is not set: run the end-to-end tests through ctest "
            "(ctest --test-dir build -L e2e)")
    with open(path, encoding="utf-8") as file:
        return json.load(file)


SETTINGS = load_settings()

# The display server the programs run on: "x11" (Xvfb, the default) or "wayland" (a
# headless compositor, wayland.py). CTest runs the Wayland tests with
# TALLOWICK_E2E_BACKEND=wayland.
BACKEND = os.environ.get("TALLOWICK_E2E_BACKEND", "x11")
if BACKEND not in ("x11", "wayland"):
    raise RuntimeError(f"TALLOWICK_E2E_BACKEND is {BACKEND!r}: x11 or wayland")


def x11_only(reason: str):
    """Skips a test, or a class of tests, on Wayland, printing why with its name."""
    return unittest.skipIf(BACKEND != "x11", f"X11 only: {reason}")


def wayland_only(reason: str):
    """Skips a test, or a class of tests, on X11, printing why with its name."""
    return unittest.skipIf(BACKEND != "wayland", f"Wayland only: {reason}")


class HarnessError(AssertionError):
    """A bounded wait ran out, or a process did something the test did not expect."""


def wait_until(predicate: typing.Callable[[], typing.Any], timeout: float, what: str,
               interval: float = 0.05):
    """Calls `predicate` until it returns something true, and returns that; fails after
    `timeout` seconds, naming `what` was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def wait_until_steady(read: typing.Callable[[], typing.Any], timeout: float, what: str,
                      readings: int = 2, interval: float = 0.05,
                      shows: typing.Callable[[typing.Any], bool] = lambda value: True):
    """Calls `read` until its last `readings` results are equal and the last `shows` what
    is awaited, and returns that result; fails after `timeout` seconds, naming `what`. For
    what reaches the screen over a few frames: a page, or a menu that is placed again."""
    seen = []

    def steady():
        seen.append(read())
        del seen[:-readings]
        if len(seen) == readings and all(value == seen[-1] for value in seen) \
                and shows(seen[-1]):
            return (seen[-1],)
        return None

    return wait_until(steady, timeout, what, interval)[0]


# --- Pages -------------------------------------------------------------------------------

# Defines report(name, value): POSTs JSON to /report/<name> on the page's own origin.
REPORT_SCRIPT = """
function report(name, value) {
  return fetch('/report/' + encodeURIComponent(name), {
    method: 'POST', keepalive: true,
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify(value === undefined ? null : value)});
}
"""


# Page script: until(predicate, what) waits for a predicate inside the page, on the page's
# own clock, for at most 20 s.
UNTIL = """
function until(predicate, what) {
  return new Promise((resolve, reject) => {
    const start = Date.now();
    (function poll() {
      if (predicate()) return resolve();
      if (Date.now() - start > 20000) return reject(new Error('timed out waiting for ' + what));
      setTimeout(poll, 10);
    })();
  });
}
"""


def html(script: str = "", body: str = "", head: str = "") -> str:
    """A small HTML page with `report` defined before `script` runs."""
    return (f"<!DOCTYPE html><html><head><meta charset='utf-8'><title>Trading</title>{head}"
            f"<script>{REPORT_SCRIPT}</script></head><body>{body}"
            f"<script>{script}</script></body></html>")


@dataclass
class Page:
    body: str | bytes = ""
    content_type: str = "text/html; charset=utf-8"
    status: int = 200
    headers: list[tuple[str, str]] = field(default_factory=list)


@dataclass
class Request:
    method: str
    path: str
    headers: dict[str, str]
    body: bytes


PageSource = typing.Union[str, bytes, Page, typing.Callable[[Request], Page]]


# --- The local HTTPS server --------------------------------------------------------------

class TradingServer:
    """Serves `pages` (path -> page) over HTTPS on 127.0.0.1 at the test origin's port, and
    collects reports POSTed by pages to /report/<name>."""

    def __init__(self, pages: dict[str, PageSource] | None = None, *, port: int | None = None,
                 certificate: str | None = None, private_key: str | None = None):
        """Another `port` serves beside the trading origin (0: one the kernel picks, which
        `port` then holds); another certificate and key (e.g.
        SETTINGS["untrusted_certificate"]) make a server the program must refuse."""
        self.port = SETTINGS["port"] if port is None else port
        self.pages: dict[str, PageSource] = dict(pages or {})
        self.requests: list[Request] = []
        # (arrival time on time.monotonic(), name, value) of every report, in order.
        self.report_log: list[tuple[float, str, typing.Any]] = []
        self._reports: dict[str, list] = {}
        self._taken: dict[str, int] = {}
        self._condition = threading.Condition()
        self._watched: list[App] = []
        self._context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._context.load_cert_chain(certificate or SETTINGS["certificate"],
                                      private_key or SETTINGS["private_key"])
        handler = _handler_class(self)
        try:
            self._http = _QuietServer((SETTINGS["server_address"], self.port), handler)
        except OSError as error:
            raise HarnessError(
                f"cannot listen on {SETTINGS['server_address']}:{self.port} ({error}); "
                "the end-to-end tests need this port: run them through ctest (each test "
                "program in a network of its own, or one at a time), end whatever holds "
                "it, or configure another port with -DTALLOWICK_E2E_PORT=<port>") from error
        self.port = self._http.server_address[1]
        # The loop looks for a shutdown between requests this often: close() waits for it.
        self._thread = threading.Thread(target=self._http.serve_forever, args=(0.05,),
                                        name="https-server", daemon=True)
        self._thread.start()

    @property
    def origin(self) -> str:
        return f"https://{SETTINGS['host']}:{self.port}"

    def close(self) -> None:
        self._http.shutdown()
        self._http.server_close()
        self._thread.join()

    def __enter__(self) -> "TradingServer":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    # Reports --------------------------------------------------------------------------
    def watch(self, app: "App") -> None:
        """Makes waits for reports fail as soon as every program watched has ended (the
        session's server watches each launch of its session)."""
        with self._condition:
            self._watched.append(app)
        app.on_exit(self._wake)

    def _wake(self) -> None:
        with self._condition:
            self._condition.notify_all()

    def _all_ended(self) -> "App | None":
        """The last program watched, once every one has ended."""
        if self._watched and all(app.ended() for app in self._watched):
            return self._watched[-1]
        return None

    def wait_report(self, name: str, timeout: float = DEFAULT_TIMEOUT):
        """The next report called `name` not yet returned by this method."""
        with self._condition:
            taken = self._taken.get(name, 0)
            arrived = lambda: len(self._reports.get(name, [])) > taken  # noqa: E731
            if not self._condition.wait_for(lambda: arrived() or self._all_ended(), timeout):
                seen = sorted(self._reports)
                raise HarnessError(f"timed out after {timeout:g} s waiting for report "
                                   f"'{name}' (reports so far: {seen})")
            if not arrived():
                seen = sorted(self._reports)
                raise HarnessError(f"waiting for report '{name}' (reports so far: {seen}): "
                                   f"{self._all_ended().ending()}")
            self._taken[name] = taken + 1
            return self._reports[name][taken]

    def reports(self, name: str) -> list:
        with self._condition:
            return list(self._reports.get(name, []))

    def requests_for(self, path: str, method: str = "GET") -> list[Request]:
        with self._condition:
            return [r for r in self.requests if r.path == path and r.method == method]

    # Serving --------------------------------------------------------------------------
    def _record(self, request: Request) -> None:
        with self._condition:
            self.requests.append(request)
            if request.method == "POST" and request.path.startswith("/report/"):
                name = urllib.parse.unquote(request.path[len("/report/"):])
                try:
                    value = json.loads(request.body.decode("utf-8") or "null")
                except ValueError:
                    value = request.body.decode("utf-8", "replace")
                self._reports.setdefault(name, []).append(value)
                self.report_log.append((time.monotonic(), name, value))
            self._condition.notify_all()

    def _page_for(self, request: Request) -> Page:
        if request.method == "POST" and request.path.startswith("/report/"):
            return Page(status=204)
        source = self.pages.get(request.path.split("?", 1)[0])
        if source is None:
            return Page("not found", "text/plain", 404)
        if callable(source):
            return source(request)
        if isinstance(source, Page):
            return source
        return Page(source)

    def _wrap(self, connection):
        return self._context.wrap_socket(connection, server_side=True)


def _handler_class(server: TradingServer):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def setup(self):
            # The TLS handshake runs here, on the connection's own thread.
            self.request = server._wrap(self.request)
            super().setup()

        def finish(self):
            try:
                super().finish()
            finally:
                self.request.close()  # the TLS socket; the server closes only the plain one

        def _serve(self):
            length = int(self.headers.get("Content-Length") or 0)
            request = Request(self.command, self.path, dict(self.headers.items()),
                              self.rfile.read(length) if length else b"")
            server._record(request)
            page = server._page_for(request)
            body = page.body.encode("utf-8") if isinstance(page.body, str) else page.body
            self.send_response(page.status)
            has_body = page.status not in (204, 304)
            if has_body:
                self.send_header("Content-Type", page.content_type)
                self.send_header("Content-Length", str(len(body)))
            # Nothing is cached unless the page says how.
            if not any(name.lower() == "cache-control" for name, _ in page.headers):
                self.send_header("Cache-Control", "no-store")
            for name, value in page.headers:
                self.send_header(name, value)
            self.end_headers()
            if has_body and self.command != "HEAD":
                self.wfile.write(body)

        do_GET = do_POST = do_HEAD = _serve

        def log_message(self, *args):
            pass

        def handle_one_request(self):
            try:
                super().handle_one_request()
            except (ConnectionError, ssl.SSLError, TimeoutError):
                self.close_connection = True

    return Handler


class _QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that drops its connection (e.g. at exit) is no test failure


# --- Processes ---------------------------------------------------------------------------

def _start_time(pid: int) -> str | None:
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as file:
            # Field 22 (start time); the command name in field 2 may contain spaces.
            return file.read().rsplit(")", 1)[1].split()[19]
    except (OSError, IndexError):
        return None


def descendants(pid: int) -> dict[int, str]:
    """Processes below `pid` (children, grandchildren...), with their start times, so that
    a reused process id is never mistaken for one of ours."""
    children: dict[int, list[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8") as file:
                parent = int(file.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found: dict[int, str] = {}
    stack = list(children.get(pid, []))
    while stack:
        child = stack.pop()
        start = _start_time(child)
        if start is not None:
            found[child] = start
        stack.extend(children.get(child, []))
    return found


def _alive(pid: int, start: str) -> bool:
    return _start_time(pid) == start


def end_processes(processes: dict[int, str], grace: float = 5.0) -> None:
    """Waits up to `grace` seconds for `processes` to end by themselves, then ends the
    rest by process id (SIGTERM, then SIGKILL)."""
    try:
        wait_until(lambda: not any(_alive(p, s) for p, s in processes.items()), grace,
                   "child processes to end")
        return
    except HarnessError:
        pass
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid, start in processes.items():
            if _alive(pid, start):
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
        try:
            wait_until(lambda: not any(_alive(p, s) for p, s in processes.items()), 3.0,
                       "child processes to end after a signal")
            return
        except HarnessError:
            continue


def stop_process(process: subprocess.Popen, timeout: float = 5.0) -> None:
    """Ends a process we started (and whatever it started), by process id."""
    if process.poll() is None:
        below = descendants(process.pid)
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        end_processes(below, grace=timeout)


def new_display() -> "Display":
    """The display of a session, on BACKEND."""
    if BACKEND == "wayland":
        from wayland import Compositor
        return Compositor()
    return Display()


class Display:
    """A virtual X server of our own (Xvfb), on a display number it picks itself. Window
    ids are X window ids, in decimal, as xdotool gives them."""

    NAME = "x11"
    VARIABLE = "DISPLAY"  # without it, a program finds no display
    reports_minimum_size = True  # WM_NORMAL_HINTS

    def __init__(self, width: int = 1920, height: int = 1080):
        read_end, write_end = os.pipe()
        # Its messages, for a failure to start (a file: nothing has to read them meanwhile).
        errors = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=errors)
        os.close(write_end)
        with os.fdopen(read_end, encoding="ascii") as pipe:
            number = pipe.readline().strip()  # written once the server accepts clients
        if not number:
            self._process.kill()
            status = self._process.wait()
            errors.seek(0)
            text = errors.read().decode("utf-8", "replace").splitlines()[-STDERR_LINES:]
            errors.close()
            raise HarnessError(f"Xvfb did not start (status {status}):\n" + "\n".join(text))
        errors.close()  # Xvfb keeps writing to the file, which goes when it ends
        self.name = f":{number}"

    def env(self) -> dict[str, str]:
        return {"DISPLAY": self.name}

    def run(self, *command: str, check: bool = True) -> str:
        """Runs an X client (xdotool, xwininfo, xprop...) on this display."""
        result = subprocess.run(list(command), env={**os.environ, "DISPLAY": self.name},
                                capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        if check and result.returncode != 0:
            raise HarnessError(f"{' '.join(command)} failed ({result.returncode}): "
                               f"{result.stderr.strip()}")
        return result.stdout

    # Windows -----------------------------------------------------------------------------
    def windows_of(self, pid: int) -> list[str]:
        return self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid),
                        check=False).split()

    def windows_named(self, title: str) -> list[str]:
        return self.run("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$",
                        check=False).split()

    def geometry(self, window: str) -> dict[str, int]:
        """The window's position and size on the screen, as xwininfo reports them."""
        out = self.run("xwininfo", "-id", window)
        fields = {
            "x": r"Absolute upper-left X:\s+(-?\d+)", "y": r"Absolute upper-left Y:\s+(-?\d+)",
            "width": r"Width:\s+(\d+)", "height": r"Height:\s+(\d+)"}
        return {key: int(re.search(pattern, out).group(1)) for key, pattern in fields.items()}

    def minimum_size(self, window: str) -> tuple[int, int] | None:
        """The smallest size the window lets a window manager give it (WM_NORMAL_HINTS)."""
        out = self.run("xprop", "-id", window, "WM_NORMAL_HINTS")
        match = re.search(r"minimum size: (\d+) by (\d+)", out)
        return (int(match.group(1)), int(match.group(2))) if match else None

    def title(self, window: str) -> str:
        out = self.run("xprop", "-id", window, "_NET_WM_NAME")
        match = re.search(r'= "(.*)"$', out.strip())
        return match.group(1) if match else ""

    def app_id(self, window: str) -> str:
        """The application identifier GTK gives the window (_GTK_APPLICATION_ID)."""
        out = self.run("xprop", "-id", window, "_GTK_APPLICATION_ID")
        match = re.search(r'= "(.*)"$', out.strip())
        return match.group(1) if match else ""

    def resize(self, window: str, width: int, height: int) -> None:
        self.run("xdotool", "windowsize", window, str(width), str(height))

    def request_close(self, window: str) -> None:
        """Asks the window to close, as a window manager's close button does
        (WM_DELETE_WINDOW)."""
        send_delete_window(self.name, int(window))

    def close_button(self, window: str) -> tuple[int, int]:
        """GTK's default theme puts the close button at the right end of the header bar,
        27 pixels in from the window's top-right corner (border included)."""
        return self.geometry(window)["width"] - 27, 27

    # Input -------------------------------------------------------------------------------
    def key(self, *keys: str) -> None:
        """Presses keys as a person would (XTEST), e.g. key("ctrl+q")."""
        self.run("xdotool", "key", *keys)

    def type(self, text: str) -> None:
        self.run("xdotool", "type", "--delay", "20", text)

    def move_pointer(self, x: int, y: int) -> None:
        """Moves the pointer to screen coordinates."""
        self.run("xdotool", "mousemove", str(x), str(y))

    def click(self, window: str, x: int, y: int, button: int = 1) -> None:
        """Clicks at window coordinates."""
        self.run("xdotool", "mousemove", "--window", window, str(x), str(y), "click",
                 str(button))

    def click_screen(self, x: int, y: int, button: int = 1) -> None:
        """Clicks at screen coordinates."""
        self.run("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def clipboard(self) -> str | None:
        """The clipboard's text, as another program on the display reads it."""
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                                env={"DISPLAY": self.name, "PATH": "/usr/bin:/bin"},
                                capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        return result.stdout if result.returncode == 0 else None

    # Output ------------------------------------------------------------------------------
    def screenshot(self, path: str | Path) -> None:
        self.run("import", "-display", self.name, "-window", "root", str(path))

    def capture(self, x: int, y: int, width: int, height: int) -> bytes:
        """The screen's pixels in a rectangle, as RGB bytes (row by row), read from the X
        server by this process: no program is started for it."""
        return capture_screen(self.name, x, y, width, height)

    def pixels(self, x: int, y: int, width: int, height: int) -> list[list[tuple[int, int, int]]]:
        """The screen's pixels in a rectangle, as rows of (red, green, blue)."""
        raw = self.capture(x, y, width, height)
        stride = width * 3
        return [list(zip(row[0::3], row[1::3], row[2::3]))
                for row in (raw[at:at + stride] for at in range(0, len(raw), stride))]

    def colours(self, x: int, y: int, width: int, height: int,
                step: int = 4) -> set[tuple[int, int, int]]:
        """The colours in a rectangle of the screen at every `step`-th pixel of every
        `step`-th row, for telling which of a few pictures is shown."""
        raw = self.capture(x, y, width, height)
        stride, seen = width * 3, set()
        for at in range(0, len(raw), stride * step):
            row = raw[at:at + stride]
            seen.update(zip(row[0::3 * step], row[1::3 * step], row[2::3 * step]))
        return seen

    def close(self) -> None:
        stop_process(self._process)


class WindowManager:
    """A window manager (Openbox, which follows the ICCCM and EWMH conventions desktops
    use) on a display, for what only a managed window does: being maximised, minimised,
    restored, raised and given the focus by the desktop. Tests without one run with no
    window manager at all. Ask a Session for one (window_manager=True)."""

    def __init__(self, display: Display, home: Path):
        self.display = display
        # Its HOME is the session's, so it reads only the system's default settings.
        self._process = subprocess.Popen(
            ["openbox", "--sm-disable"], env={**os.environ, **display.env(), "HOME": str(home)},
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(self._managing, DEFAULT_TIMEOUT, "the window manager to start")
        except BaseException:
            self.close()
            raise

    def _managing(self) -> bool:
        """Running once it owns the screen's window-manager selection."""
        if self._process.poll() is not None:
            raise HarnessError(f"openbox ended ({self._process.returncode}) at start")
        root = self.display.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return "window id #" in root

    def minimise(self, window: str) -> None:
        """Minimises `window` as its title bar's button does (ICCCM WM_CHANGE_STATE), and
        waits until the window manager calls it hidden and it is no longer on the screen
        (xdotool's own --sync wait sometimes returns while the window is still shown)."""
        self.display.run("xdotool", "windowminimize", window)
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in self.states(window)
                   and not self.viewable(window), DEFAULT_TIMEOUT,
                   f"window {window} to be minimised")

    def viewable(self, window: str) -> bool:
        """Whether `window` is mapped and all its ancestors are (it can be on the screen)."""
        return "IsViewable" in self.display.run("xwininfo", "-id", window, check=False)

    def active_window(self) -> str | None:
        """The window that the window manager says has the focus (_NET_ACTIVE_WINDOW)."""
        out = self.display.run("xdotool", "getactivewindow", check=False).strip()
        return out or None

    def stacking(self) -> list[str]:
        """The managed windows from bottom to top (_NET_CLIENT_LIST_STACKING), as decimal
        ids like xdotool's."""
        out = self.display.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        _, _, ids = out.partition("#")
        return [str(int(i.strip(), 16)) for i in ids.split(",") if i.strip()]

    def states(self, window: str) -> set[str]:
        """The window's _NET_WM_STATE atoms, e.g. {"_NET_WM_STATE_HIDDEN"} when minimised."""
        out = self.display.run("xprop", "-id", window, "_NET_WM_STATE")
        _, _, atoms = out.partition("=")
        return {atom.strip() for atom in atoms.split(",") if atom.strip()}

    def close(self) -> None:
        stop_process(self._process)


class SessionBus:
    """A D-Bus session bus of our own. It activates no services, so nothing is started
    behind our back."""

    CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

    def __init__(self, directory: Path):
        directory.mkdir(mode=0o700, exist_ok=True)
        config = directory / "session.conf"
        config.write_text(self.CONFIG.format(dir=directory), encoding="utf-8")
        self._process = subprocess.Popen(
            ["dbus-daemon", "--nofork", f"--config-file={config}", "--print-address=1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True)
        self.address = self._process.stdout.readline().strip()
        if not self.address:
            self._process.wait()
            raise HarnessError("dbus-daemon did not start")

    def env(self) -> dict[str, str]:
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def close(self) -> None:
        stop_process(self._process)
        self._process.stdout.close()


# --- The URL-opener stand-in ---------------------------------------------------------------

class UrlOpener:
    """The test build's URL opener records the arguments of each call, one JSON list per
    line, stays as long as the test chose (not at all unless set), records the call
    again as ended, and exits with the status the test chose (0 unless set)."""

    NAME = "url-opener"  # its process name (the kernel's "comm")

    def __init__(self, directory: Path | None = None):
        """Its files in `directory`, which a program's opener uses when the program's
        environment names it (env()); without one, the files fixed in the test builds."""
        files = {key: Path(SETTINGS["opener"][key])
                 for key in ("record", "ended", "status", "sleep", "wake")}
        if directory is not None:
            files = {key: Path(directory) / path.name for key, path in files.items()}
        self.directory = directory
        self.record = files["record"]
        self.ended_record = files["ended"]
        self.status_file = files["status"]
        self.sleep_file = files["sleep"]
        self.wake_file = files["wake"]
        self.reset()

    def env(self) -> dict[str, str]:
        return {"TALLOWICK_E2E_OPENER_DIR": str(self.directory)} if self.directory else {}

    def reset(self) -> None:
        """Forgets every call, and wakes any opener that still stays."""
        self.wake_file.touch()
        for path in (self.record, self.ended_record, self.status_file, self.sleep_file):
            path.unlink(missing_ok=True)

    def set_status(self, status: int) -> None:
        self.status_file.write_text(str(status), encoding="ascii")

    def set_sleep(self, seconds: float) -> None:
        """Openers started from now on stay `seconds` (or until wake())."""
        self.wake_file.unlink(missing_ok=True)
        self.sleep_file.write_text(str(seconds), encoding="ascii")

    def wake(self) -> None:
        """Lets every staying opener end now."""
        self.wake_file.touch()

    @staticmethod
    def _read(path: Path) -> list[list[str]]:
        if not path.exists():
            return []
        # A line being written has no newline yet.
        return [json.loads(line) for line in path.read_text("utf-8").split("\n")[:-1]]

    def calls(self) -> list[list[str]]:
        return self._read(self.record)

    def ended(self) -> list[list[str]]:
        """The calls whose opener has ended (as far as the opener itself goes)."""
        return self._read(self.ended_record)

    def wait_calls(self, count: int, timeout: float = DEFAULT_TIMEOUT) -> list[list[str]]:
        return wait_until(lambda: (c := self.calls()) and len(c) >= count and c, timeout,
                          f"{count} call(s) of the URL opener")

    def processes(self, app: "App") -> dict[int, str]:
        """The openers below `app`'s process, running or ended but not yet reaped, with
        their states (R, S, Z...)."""
        found = {}
        for pid in descendants(app.process.pid):
            try:
                with open(f"/proc/{pid}/stat", encoding="utf-8") as file:
                    stat = file.read()
            except OSError:
                continue
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            if name == self.NAME:
                found[pid] = stat.rsplit(")", 1)[1].split()[0]
        return found

    def assert_none_started(self, app: "App") -> None:
        """Fails if an opener was started by `app` before this call. Openers are
        started, not waited for: one that was started is either still there (running, or
        ended and not yet reaped) or has ended, and then it had written its record."""
        if self.processes(app):
            raise HarnessError(f"a URL opener is running: {self.processes(app)}")
        if self.calls():
            raise HarnessError(f"the URL opener was called: {self.calls()}")


# --- The application -----------------------------------------------------------------------

class Session:
    """What launches share: the server, the display, a temporary HOME (so website data
    lives as long as the session), the opener's record and, if asked, a session bus."""

    def __init__(self, pages: dict[str, PageSource] | None = None, bus: bool = False,
                 window_manager: bool = False):
        self._closers: list[typing.Callable[[], None]] = []
        try:
            self.home = Path(tempfile.mkdtemp(prefix="tallowick-e2e-"))
            self._closers.append(lambda: shutil.rmtree(self.home, ignore_errors=True))
            opener_dir = Path(tempfile.mkdtemp(prefix="tallowick-e2e-opener-"))
            self._closers.append(lambda: shutil.rmtree(opener_dir, ignore_errors=True))
            self.opener = UrlOpener(opener_dir)
            self._closers.append(self.opener.reset)
            self.server = TradingServer(pages)
            self._closers.append(self.server.close)
            if window_manager and BACKEND != "x11":
                raise HarnessError("the window manager (Openbox) runs on X11 only: skip "
                                   "this test elsewhere (harness.x11_only)")
            self.display = new_display()
            self._closers.append(self.display.close)
            self.window_manager = None
            if window_manager:
                self.window_manager = WindowManager(self.display, self.home)
                self._closers.append(self.window_manager.close)
            self.bus = SessionBus(self.home / ".bus") if bus else None
            if self.bus:
                self._closers.append(self.bus.close)
        except BaseException:
            self.close()
            raise

    @property
    def origin(self) -> str:
        return SETTINGS["origin"]

    @property
    def data_dir(self) -> Path:
        return self.home / ".local" / "share"

    @property
    def cache_dir(self) -> Path:
        return self.home / ".cache"

    def env(self) -> dict[str, str]:
        runtime = self.home / ".runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_DATA_HOME": str(self.data_dir),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_CACHE_HOME": str(self.cache_dir),
            "XDG_RUNTIME_DIR": str(runtime),
            "LANG": "C.UTF-8",
            **self.display.env(),
            **self.opener.env(),
        }
        if self.bus:
            env.update(self.bus.env())
        return env

    def launch(self, build: str = "app", wait_for_window: bool = True,
               env: dict[str, str | None] | None = None) -> "App":
        return App(session=self, build=build, wait_for_window=wait_for_window, env=env)

    def wait_report(self, name: str, timeout: float = DEFAULT_TIMEOUT):
        return self.server.wait_report(name, timeout)

    def visible_windows(self) -> list[str]:
        return self.display.windows_named("Tallowick")

    def close(self) -> None:
        while self._closers:
            closer = self._closers.pop()
            try:
                closer()
            except Exception:  # keep closing the rest
                pass

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc) -> None:
        self.close()


class App:
    """One run of a test build. Given no session it makes its own (with `pages`)."""

    def __init__(self, pages: dict[str, PageSource] | None = None, *,
                 session: Session | None = None, build: str = "app", bus: bool = False,
                 window_manager: bool = False,
                 wait_for_window: bool = True, env: dict[str, str | None] | None = None):
        self._own_session = session is None
        self.session = session or Session(pages, bus=bus, window_manager=window_manager)
        if pages and not self._own_session:
            self.session.server.pages.update(pages)
        self.binary = SETTINGS["builds"][build]
        if not os.access(self.binary, os.X_OK):
            if self._own_session:
                self.session.close()
            raise HarnessError(f"the test build '{build}' ({self.binary}) is missing: the "
                               "CTest test e2e.prepare builds it (ctest --test-dir build -L e2e)")
        self._output_dir = Path(tempfile.mkdtemp(prefix="tallowick-e2e-output-"))
        self._stdout = open(self._output_dir / "stdout", "wb")
        self._stderr = open(self._output_dir / "stderr", "wb")
        self.window: str | None = None
        self._children: dict[int, str] = {}
        self._exit_lock = threading.Lock()
        self._exit_callbacks: list[typing.Callable[[], None]] = []
        self._exited = False
        process_env = self.session.env()
        for name, value in (env or {}).items():  # None removes a variable
            if value is None:
                process_env.pop(name, None)
            else:
                process_env[name] = value
        try:
            self.process = subprocess.Popen(
                [self.binary], cwd=self.session.home, env=process_env,
                stdin=subprocess.DEVNULL, stdout=self._stdout, stderr=self._stderr)
        except BaseException:
            self._stdout.close()
            self._stderr.close()
            shutil.rmtree(self._output_dir, ignore_errors=True)
            if self._own_session:
                self.session.close()
            raise
        try:
            self._watch_exit()
            self.session.server.watch(self)
            if wait_for_window:
                self.window = self.wait_window()
        except BaseException:
            self.close()
            raise

    # Shortcuts -------------------------------------------------------------------------
    @property
    def origin(self) -> str:
        return self.session.origin

    @property
    def server(self) -> TradingServer:
        return self.session.server

    @property
    def display(self) -> Display:
        return self.session.display

    @property
    def opener(self) -> UrlOpener:
        return self.session.opener

    def wait_report(self, name: str, timeout: float = DEFAULT_TIMEOUT):
        return self.session.server.wait_report(name, timeout)

    # The process -----------------------------------------------------------------------
    @property
    def stderr(self) -> str:
        self._stderr.flush()
        return (self._output_dir / "stderr").read_text("utf-8", "replace")

    def running(self) -> bool:
        return self.process.poll() is None

    def ended(self) -> bool:
        """Whether the program's process has ended (it may not have been reaped yet)."""
        with self._exit_lock:
            return self._exited or not self.running()

    def on_exit(self, callback: typing.Callable[[], None]) -> None:
        """Calls `callback` (on another thread) once the program's process has ended; at
        once if it has."""
        with self._exit_lock:
            if not self._exited:
                self._exit_callbacks.append(callback)
                return
        callback()

    def _watch_exit(self) -> None:
        # A process file descriptor turns readable when the process ends, without reaping
        # it (Popen still does that, for its exit status).
        pidfd = os.pidfd_open(self.process.pid)

        def watch():
            try:
                select.select([pidfd], [], [])
            finally:
                os.close(pidfd)
            with self._exit_lock:
                self._exited = True
                callbacks, self._exit_callbacks = self._exit_callbacks, []
            for callback in callbacks:
                callback()

        threading.Thread(target=watch, name="program-exit", daemon=True).start()

    def stderr_tail(self, lines: int = STDERR_LINES) -> str:
        return "\n".join(self.stderr.splitlines()[-lines:])

    def ending(self) -> str:
        """How the program ended, with the end of its standard error, for a failure."""
        try:
            status = self.process.wait(DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            status = None
        if status is not None and status < 0:
            how = f"killed by signal {-status}"
        else:
            how = f"exit status {status}"
        return (f"the program ended ({how}); the last {STDERR_LINES} lines of its standard "
                f"error:\n{self.stderr_tail()}")

    def wait_exit(self, timeout: float = DEFAULT_TIMEOUT) -> int:
        """The exit status (negative: ended by that signal)."""
        self._remember_children()
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"the program did not end within {timeout:g} s") from None

    def _remember_children(self) -> None:
        if self.running():
            self._children.update(descendants(self.process.pid))

    def close(self) -> None:
        self._remember_children()
        stop_process(self.process)
        # WebKit's processes end by themselves once the program has gone.
        end_processes(self._children)
        self._stdout.close()
        self._stderr.close()
        shutil.rmtree(self._output_dir, ignore_errors=True)
        if self._own_session:
            self.session.close()

    def __enter__(self) -> "App":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    # The window ------------------------------------------------------------------------
    def wait_window(self, timeout: float = DEFAULT_TIMEOUT) -> str:
        def shown():
            if not self.running():
                raise HarnessError(f"before showing its window, {self.ending()}")
            found = self.display.windows_of(self.process.pid)
            return found[0] if found else None
        window = wait_until(shown, timeout, "the program's window")
        self._remember_children()
        return window

    def geometry(self) -> dict[str, int]:
        """The window's position and size on the screen."""
        return self.display.geometry(self.window)

    def minimum_size(self) -> tuple[int, int] | None:
        """The smallest size the window lets a window manager give it, where the display
        reports it (None elsewhere)."""
        return self.display.minimum_size(self.window)

    def title(self) -> str:
        return self.display.title(self.window)

    def key(self, *keys: str) -> None:
        """Presses keys as a person would, e.g. key("ctrl+q")."""
        self.display.key(*keys)

    def type(self, text: str) -> None:
        self.display.type(text)

    def click(self, x: int, y: int, button: int = 1) -> None:
        """Clicks at window coordinates."""
        self.display.click(self.window, x, y, button)

    def resize(self, width: int, height: int) -> None:
        self.display.resize(self.window, width, height)

    def click_close_button(self) -> None:
        """Clicks the title bar's close button, as a person does."""
        self.click(*self.display.close_button(self.window))

    def request_close(self) -> None:
        """Asks the window to close, as the desktop's close action does."""
        self.display.request_close(self.window)


# --- Xlib, for what a window manager would send and for reading the screen ----------------

class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, as far as the masks."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_XLIB = None


def _xlib():
    """libX11, with the signatures of the functions used here."""
    global _XLIB
    if _XLIB is None:
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_long, ctypes.POINTER(_XEvent)]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xlib.XGetImage.restype = ctypes.POINTER(_XImage)
        xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                   ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        xlib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        _XLIB = xlib
    return _XLIB


class _XConnection:
    """A connection to an X display, closed on leaving the block."""

    def __init__(self, display_name: str):
        self.xlib = _xlib()
        self.display = self.xlib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise HarnessError(f"cannot open X display {display_name}")

    def __enter__(self) -> "_XConnection":
        return self

    def __exit__(self, *exc) -> None:
        self.xlib.XCloseDisplay(self.display)


def capture_screen(display_name: str, x: int, y: int, width: int, height: int) -> bytes:
    """The root window's pixels in a rectangle as RGB bytes, row by row (what is on the
    screen: the root's contents include its children's)."""
    with _XConnection(display_name) as x11:
        xlib = x11.xlib
        z_pixmap, all_planes = 2, (1 << 64) - 1
        pointer = xlib.XGetImage(x11.display, xlib.XDefaultRootWindow(x11.display), x, y,
                                 width, height, all_planes, z_pixmap)
        if not pointer:
            raise HarnessError(f"cannot read the screen's {width}x{height}+{x}+{y}")
        try:
            image = pointer.contents
            masks = (image.red_mask, image.green_mask, image.blue_mask)
            if image.bits_per_pixel != 32 or masks != (0xff0000, 0xff00, 0xff):
                raise HarnessError(f"unexpected screen format: {image.bits_per_pixel} bits "
                                   f"per pixel, masks {[hex(m) for m in masks]}")
            data = ctypes.string_at(image.data, image.bytes_per_line * height)
            # Each pixel is one 32-bit word: blue, green, red, unused from the lowest byte.
            red, green, blue = (2, 1, 0) if image.byte_order == 0 else (1, 2, 3)
            rgb = bytearray(width * height * 3)
            for row in range(height):
                line = data[row * image.bytes_per_line:row * image.bytes_per_line + width * 4]
                out = row * width * 3
                rgb[out:out + width * 3:3] = line[red::4]
                rgb[out + 1:out + width * 3:3] = line[green::4]
                rgb[out + 2:out + width * 3:3] = line[blue::4]
            return bytes(rgb)
        finally:
            xlib.XDestroyImage(pointer)


def send_client_message(display_name: str, window: int, message_type: str,
                        data: list[int | str], to_root: bool = False) -> None:
    """Sends a ClientMessage about `window` (format 32; `data` items that are texts are
    atom names), to the window itself or, with `to_root`, to the root window for the
    window manager (SubstructureNotify | SubstructureRedirect), as EWMH requests go."""
    with _XConnection(display_name) as x11:
        xlib, display = x11.xlib, x11.display
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(display, message_type.encode(), 0)
        event.xclient.format = 32
        for index, item in enumerate(data[:5]):
            event.xclient.data[index] = (xlib.XInternAtom(display, item.encode(), 0)
                                         if isinstance(item, str) else item)
        if to_root:
            mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
            xlib.XSendEvent(display, xlib.XDefaultRootWindow(display), 0, mask,
                            ctypes.byref(event))
        else:
            xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        xlib.XFlush(display)


def send_delete_window(display_name: str, window: int) -> None:
    send_client_message(display_name, window, "WM_PROTOCOLS",
                        ["WM_DELETE_WINDOW", 0])  # 0: CurrentTime
