"""Start-up and the ways the process ends: the trading page in the window, closing and
quitting (status 0), fatal start-up errors (status 101), and a second launch."""

import contextlib
import shutil
import stat
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import DEFAULT_TIMEOUT, App, Session, html, stop_process, wait_until, x11_only
from other_program import OtherProgram

LOADED = html("report('loaded', {href: location.href, title: document.title})")
# Counts its loads in this window's session storage: a reload reports 2.
COUNTED = html("""
    sessionStorage.loads = Number(sessionStorage.loads || 0) + 1;
    report('loaded', Number(sessionStorage.loads));
""")

# Where a fatal-error report begins, and the line after the configuration thread's report.
REPORT_START = "' failed at "
CONFIGURATION_FAILED = "the generated context failed during its creation"


def fatal_reports(stderr: str) -> list[str]:
    return [line for line in stderr.splitlines() if line.startswith("thread '")
            and REPORT_START in line]


class TradingPage(unittest.TestCase):
    def test_trading_origin_loads_in_the_window(self):
        with App(pages={"/": LOADED}) as app:
            loaded = app.wait_report("loaded")
            # The origin parsed by our URL parser: it gains the path "/".
            self.assertEqual(loaded["href"], app.origin + "/")
            self.assertEqual(len(app.server.requests_for("/")), 1)
            self.assertEqual(app.title(), "Tallowick")
            self.assertEqual(fatal_reports(app.stderr), [])
            # Process lists show the program under its own name.
            with open(f"/proc/{app.process.pid}/comm", encoding="utf-8") as comm:
                self.assertEqual(comm.read().strip(), "tallowick")


class Endings(unittest.TestCase):
    """Every normal ending is status 0, and WebKit's processes end with the program."""

    ENDINGS = [
        ("close button", lambda app: app.click_close_button()),
        ("window manager's close request", lambda app: app.request_close()),
        ("Ctrl+Q", lambda app: app.key("ctrl+q")),
    ]

    def test_each_ending_exits_with_status_0(self):
        for name, end in self.ENDINGS:
            with self.subTest(name), App(pages={"/": LOADED}) as app:
                app.wait_report("loaded")
                end(app)
                self.assertEqual(app.wait_exit(), 0, app.stderr)
                self.assertEqual(fatal_reports(app.stderr), [])


class FatalStartErrors(unittest.TestCase):
    def test_unparsable_version_ends_with_the_configuration_threads_report(self):
        with Session() as session, session.launch("bad-version", wait_for_window=False) as app:
            self.assertEqual(app.wait_exit(), 101, app.stderr)
            lines = app.stderr.splitlines()
            reports = fatal_reports(app.stderr)
            self.assertEqual(len(reports), 1, app.stderr)
            self.assertTrue(reports[0].startswith("thread 'create-context' failed at src/"),
                            reports[0])
            start = lines.index(reports[0])
            # The message names what failed to parse; a back-trace hint follows.
            self.assertIn('version "1.0"', lines[start + 1])
            self.assertTrue(lines[start + 2].startswith("note: "), lines[start + 2])
            self.assertIn("gdb", lines[start + 2])
            # Then the one line from the main thread, last.
            self.assertEqual(lines[-1], CONFIGURATION_FAILED)
            # The shell was never built: no window, no request to the trading site.
            self.assertEqual(session.visible_windows(), [])
            self.assertEqual(session.server.requests, [])

    def test_shell_that_cannot_be_built_ends_with_101(self):
        # Without a display GTK cannot start: the shell reports it instead of running.
        with Session() as session, session.launch(
                wait_for_window=False, env={session.display.VARIABLE: None}) as app:
            self.assertEqual(app.wait_exit(), 101, app.stderr)
            reports = fatal_reports(app.stderr)
            self.assertEqual(len(reports), 1, app.stderr)
            self.assertTrue(reports[0].startswith("thread 'main' failed at src/lib/run.cpp:"),
                            reports[0])
            self.assertIn("running the application failed: ", app.stderr)
            self.assertNotIn(CONFIGURATION_FAILED, app.stderr)


@contextlib.contextmanager
def headless_compositor():
    """A headless Wayland compositor (weston) of its own, in a runtime folder of its own;
    gives the path of its display socket."""
    runtime = Path(tempfile.mkdtemp(prefix="tallowick-e2e-wayland-"))
    log = open(runtime / "weston.log", "wb")
    compositor = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", "--socket=display", "--idle-time=0"],
        env={"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": str(runtime), "HOME": str(runtime)},
        stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    try:
        socket = runtime / "display"

        def listening():
            if compositor.poll() is not None:
                raise AssertionError(
                    f"weston ended ({compositor.returncode}): {(runtime / 'weston.log').read_text()}")
            return socket.exists() and stat.S_ISSOCK(socket.stat().st_mode)

        wait_until(listening, DEFAULT_TIMEOUT, "weston's display socket")
        yield socket
    finally:
        stop_process(compositor)
        log.close()
        shutil.rmtree(runtime, ignore_errors=True)


class WebProcessSandbox(unittest.TestCase):
    """What the engine's web processes need from the environment: a display socket named by
    its path reaches them; a session bus the engine's bus proxy cannot reach is reported."""

    def test_wayland_display_named_by_its_path_shows_the_page(self):
        # The socket is outside the program's runtime folder, named by its absolute path,
        # which the Wayland client library accepts; there is no X display at all.
        with headless_compositor() as socket, Session(pages={"/": LOADED}) as session, \
                session.launch(wait_for_window=False, env={
                    "DISPLAY": None, "GDK_BACKEND": "wayland",
                    "WAYLAND_DISPLAY": str(socket)}) as app:
            loaded = app.wait_report("loaded")
            self.assertEqual(loaded["href"], app.origin + "/")
            self.assertTrue(app.running(), app.stderr)
            self.assertEqual(fatal_reports(app.stderr), [])
            self.assertNotIn("cannot open display", app.stderr)
            app.process.terminate()
            self.assertEqual(app.wait_exit(), 0, app.stderr)

    def test_session_bus_in_a_missing_folder_ends_with_101_saying_so(self):
        with Session(pages={"/": LOADED}) as session:
            address = f"unix:path={session.home}/no-such-folder/bus"
            with session.launch(wait_for_window=False,
                                env={"DBUS_SESSION_BUS_ADDRESS": address}) as app:
                self.assertEqual(app.wait_exit(), 101, app.stderr)
                reports = fatal_reports(app.stderr)
                self.assertEqual(len(reports), 1, app.stderr)
                self.assertIn(f'DBUS_SESSION_BUS_ADDRESS="{address}"', app.stderr)
                self.assertIn(f"the folder {session.home}/no-such-folder, which does not exist",
                              app.stderr)
                # Refused before the engine started: no trap, no window, nothing loaded.
                self.assertNotIn("dbus-proxy", app.stderr)
                self.assertEqual(session.visible_windows(), [])
                self.assertEqual(session.server.requests, [])


class SecondLaunch(unittest.TestCase):
    def test_second_launch_opens_no_second_window(self):
        # Only one instance per session bus: the second hands its activation to the first.
        with Session(pages={"/": LOADED}, bus=True) as session:
            with session.launch() as first:
                first.wait_report("loaded")
                with session.launch(wait_for_window=False) as second:
                    self.assertEqual(second.wait_exit(), 0, second.stderr)
                # For a while after the reopen request: still one window, never reloaded.
                deadline = time.monotonic() + 2.0
                while time.monotonic() < deadline:
                    self.assertTrue(first.running())
                    self.assertEqual(session.visible_windows(), [first.window])
                    time.sleep(0.1)
                self.assertEqual(len(session.server.requests_for("/")), 1)
                self.assertEqual(len(session.server.reports("loaded")), 1)
                # The first instance still answers.
                first.key("ctrl+q")
                self.assertEqual(first.wait_exit(), 0, first.stderr)

    @x11_only("windows are minimised, restacked and focused here by Openbox, an X11 window "
              "manager; sway has no minimised state")
    def test_second_launch_brings_the_minimised_window_back(self):
        with Session(pages={"/": COUNTED}, bus=True, window_manager=True) as session:
            desktop = session.window_manager
            with session.launch() as first:
                self.assertEqual(first.wait_report("loaded"), 1)
                desktop.minimise(first.window)
                self.assertEqual(session.visible_windows(), [])
                self.assertIn("_NET_WM_STATE_HIDDEN", desktop.states(first.window))

                # The user works in another program, then starts this one again.
                with OtherProgram(session) as other:
                    wait_until(lambda: desktop.active_window() == other.window,
                               DEFAULT_TIMEOUT, "the other program to get the focus")
                    with session.launch(wait_for_window=False) as second:
                        self.assertEqual(second.wait_exit(), 0, second.stderr)

                    # The same window, unminimised, above the other program and focused.
                    wait_until(lambda: session.visible_windows() == [first.window],
                               DEFAULT_TIMEOUT, "the first window to be shown again")
                    wait_until(lambda: desktop.active_window() == first.window,
                               DEFAULT_TIMEOUT, "the first window to get the focus")
                    self.assertNotIn("_NET_WM_STATE_HIDDEN", desktop.states(first.window))
                    self.assertEqual(desktop.stacking()[-1], first.window)
                    self.assertIn(other.window, desktop.stacking())

                    # Not reloaded: still the first load, and one request for the page.
                    self.assertEqual(session.server.reports("loaded"), [1])
                    self.assertEqual(len(session.server.requests_for("/")), 1)
                    # Keys typed now reach it: the focus is really there.
                    first.key("ctrl+q")
                    self.assertEqual(first.wait_exit(), 0, first.stderr)

if __name__ == "__main__":
    unittest.main()
