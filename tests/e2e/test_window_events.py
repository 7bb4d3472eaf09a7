"""The window events a trading page sizes and themes itself by, in the real window: every
change of the window's size (by the window manager, maximised, full screen, the menu bar
coming and going, the desktop's scale) raises one `window-resized` with the size the page
measures; the desktop's dark mode, from the settings portal or GTK's own setting, raises
one `window-theme-changed` and agrees with the `theme` question and the page's CSS; a move
raises one `window-moved`; and `is_always_on_top` follows the window manager."""

import json
import os
import queue
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import (App, HarnessError, Page, Session, html, send_client_message, stop_process,
                     wait_until)

# After an event, how long to keep listening for a second one that must not come.
QUIET = 1.5

PAGE = html("""
const call = (cmd, args) => ShellBridge.call(cmd, args);
const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
const EVENTS = ['window-resized', 'window-scale-factor-changed', 'window-theme-changed',
                'window-moved'];
async function measure() {
  await frames();
  return {
    inner: await call('plugin:window|inner_size'),
    outer: await call('plugin:window|outer_position'),
    scale: await call('plugin:window|scale_factor'),
    page: {width: Math.round(innerWidth * devicePixelRatio),
           height: Math.round(innerHeight * devicePixelRatio)},
    theme: await call('plugin:window|theme'),
    dark: matchMedia('(prefers-color-scheme: dark)').matches,
    onTop: await call('plugin:window|is_always_on_top'),
  };
}
const menu = (args) => call('plugin:menu|new', args);
const commands = {
  measure,
  // A menu bar without submenus shows no bar at all; the standard one shows one.
  'hide menu bar': async () => call('plugin:menu|set_as_app_menu',
      {rid: (await menu({kind: 'menu', items: [(await menu({kind: 'item', text: 'Buy'})).rid]})).rid}),
  'show menu bar': async () => call('plugin:menu|set_as_app_menu',
      {rid: (await call('plugin:menu|create_default')).rid}),
};
(async () => {
  for (const event of EVENTS) {
    const handler = ShellBridge.registerCallback(({payload}) => report('event', {event, payload}));
    await call('plugin:event|listen', {event, handler});
  }
  report('ready', await measure());
  while (true) {
    const command = await (await fetch('/command', {cache: 'no-store'})).json();
    if (command === null) continue;
    try {
      report('done', {command, value: (await commands[command]()) ?? null});
    } catch (error) {
      report('done', {command, error: String(error)});
    }
  }
})().catch((error) => report('ready', {failed: String(error)}));
""", head="<style>html, body { margin: 0; height: 100%; }</style>")


class PageCommands:
    """Commands for the page, which asks for the next one at /command (held open until
    one is given). Made before the program starts, so that the page finds it."""

    def __init__(self, session: Session):
        self.server = session.server
        self._queue: queue.Queue = queue.Queue()
        self.server.pages["/command"] = self._serve

    def _serve(self, request) -> Page:
        try:
            command = self._queue.get(timeout=10)
        except queue.Empty:
            command = None
        return Page(json.dumps(command), "application/json",
                    headers=[("Cache-Control", "no-store")])

    def run(self, command: str):
        self._queue.put(command)
        done = self.server.wait_report("done")
        if done["command"] != command or "error" in done:
            raise HarnessError(f"the page's {command!r} failed: {done}")
        return done["value"]

    def measure(self) -> dict:
        return self.run("measure")


class Events:
    """The events the page has heard, from a mark on."""

    def __init__(self, app: App):
        self.app = app
        self.mark()

    def mark(self) -> None:
        self._start = len(self.app.server.reports("event"))

    def since_mark(self) -> list[dict]:
        return self.app.server.reports("event")[self._start:]

    def settle(self, wanted: str | None, timeout: float = 15.0) -> list[dict]:
        """Waits for an event called `wanted` (None: none is awaited), then for QUIET
        seconds without another; returns every event since the mark."""
        if wanted is not None:
            wait_until(lambda: any(e["event"] == wanted for e in self.since_mark()), timeout,
                       f"the page to hear {wanted}")
        count = -1
        while count != len(self.since_mark()):
            count = len(self.since_mark())
            time.sleep(QUIET)
        return self.since_mark()


def named(events: list[dict], name: str) -> list:
    return [e["payload"] for e in events if e["event"] == name]


# --- The desktop's settings (XSETTINGS), and what a window manager is asked --------------

class DesktopSettings:
    """An XSETTINGS manager (xsettingsd) on the display: GTK's theme name and the window
    scale, changed while the program runs."""

    def __init__(self, display, directory: Path, **settings):
        self.display = display
        self.path = directory / "xsettingsd.conf"
        self.settings = {"Gdk/WindowScalingFactor": 1, "Net/ThemeName": "Adwaita", **settings}
        self._write()
        self._process = subprocess.Popen(
            ["xsettingsd", "-c", str(self.path)], env={**os.environ, **display.env()},
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            text=True)
        for line in self._process.stderr:
            if "Took ownership of selection" in line:
                break
        else:
            raise HarnessError("xsettingsd did not start")

    def _write(self) -> None:
        lines = [f'{key} "{value}"' if isinstance(value, str) else f"{key} {value}"
                 for key, value in self.settings.items()]
        self.path.write_text("\n".join(lines) + "\n", encoding="utf-8")

    def set(self, key: str, value) -> None:
        self.settings[key] = value
        self._write()
        self._process.send_signal(signal.SIGHUP)  # xsettingsd reloads its file

    def close(self) -> None:
        stop_process(self._process)
        self._process.stderr.close()


def ask_window_manager(display_name: str, window: int, add: bool, *states: str) -> None:
    """Asks the window manager to add or remove _NET_WM_STATE_<state>s (EWMH), as a pager
    or a user's window menu does."""
    names = [f"_NET_WM_STATE_{state}" for state in states[:2]]
    data = [1 if add else 0, *names, *[0] * (2 - len(names)), 1]  # 1: from an application
    send_client_message(display_name, window, "_NET_WM_STATE", data, to_root=True)


class SizeChanges(unittest.TestCase):
    def test_each_change_raises_one_resize_with_the_size_the_page_measures(self):
        with Session({"/": PAGE}, window_manager=True) as session:
            desktop = DesktopSettings(session.display, session.home)
            commands = PageCommands(session)
            try:
                with App(session=session) as app:
                    self.check_changes(app, desktop, commands)
            finally:
                desktop.close()

    def check_changes(self, app: App, desktop: DesktopSettings, commands: PageCommands) -> None:
        self.assertNotIn("failed", app.wait_report("ready"))
        events = Events(app)
        window = int(app.window)
        wm = lambda add, *states: ask_window_manager(app.display.name, window, add, *states)
        # [what happens, how, whether the scale changes]
        changes = [
            ("resized by the window manager", lambda: app.resize(1000, 700), False),
            ("maximised", lambda: wm(True, "MAXIMIZED_VERT", "MAXIMIZED_HORZ"), False),
            ("restored", lambda: wm(False, "MAXIMIZED_VERT", "MAXIMIZED_HORZ"), False),
            ("full screen", lambda: wm(True, "FULLSCREEN"), False),
            ("full screen left", lambda: wm(False, "FULLSCREEN"), False),
            ("menu bar hidden", lambda: commands.run("hide menu bar"), False),
            ("menu bar shown", lambda: commands.run("show menu bar"), False),
            ("scale 1 to 2", lambda: desktop.set("Gdk/WindowScalingFactor", 2), True),
            ("scale 2 to 1", lambda: desktop.set("Gdk/WindowScalingFactor", 1), True),
        ]
        before = commands.measure()
        for name, change, rescaled in changes:
            with self.subTest(name):
                events.mark()
                change()
                heard = events.settle("window-scale-factor-changed" if rescaled
                                      else "window-resized")
                now = commands.measure()
                previous, before = before, now
                self.assertEqual(now["page"], now["inner"], f"{name}: page and inner_size")
                resized = named(heard, "window-resized")
                if rescaled:
                    self.assertNotEqual(now["scale"], previous["scale"])
                    self.assertEqual(named(heard, "window-scale-factor-changed"),
                                     [{"scaleFactor": now["scale"], "size": now["inner"]}])
                    expected = [] if now["inner"] == previous["inner"] else [now["inner"]]
                    self.assertEqual(resized, expected, f"{name}: {heard}")
                else:
                    self.assertNotEqual(now["inner"], previous["inner"], name)
                    self.assertEqual(resized, [now["inner"]], f"{name}: {heard}")
                    self.assertEqual(named(heard, "window-scale-factor-changed"), [])


class Moves(unittest.TestCase):
    def test_a_move_raises_one_event_and_always_on_top_follows_the_window_manager(self):
        with Session({"/": PAGE}, window_manager=True) as session:
            commands = PageCommands(session)
            with App(session=session) as app:
                self.check_moves(app, commands)

    def check_moves(self, app: App, commands: PageCommands) -> None:
        self.assertNotIn("failed", app.wait_report("ready"))
        events = Events(app)
        # [the positions passed through, 20 ms apart, as a drag does; the last one stays]
        moves = [[(300, 200)], [(40, 420)], [(60 + 10 * step, 400 - 15 * step) for step in range(12)]]
        for path in moves:
            x, y = path[-1]
            with self.subTest(move=path):
                events.mark()
                command = ["xdotool"]
                for px, py in path:
                    command += ["windowmove", app.window, str(px), str(py), "sleep", "0.02"]
                app.display.run(*command)
                heard = events.settle("window-moved")
                now = commands.measure()
                self.assertEqual(named(heard, "window-moved"), [now["outer"]], heard)
                self.assertEqual(named(heard, "window-resized"), [])
                # Where it was asked to go (the frame's corner, without GTK's shadow).
                geometry = app.geometry()
                self.assertEqual((geometry["x"], geometry["y"]), (x, y))

        self.assertFalse(commands.measure()["onTop"])
        for add in (True, False):
            with self.subTest(above=add):
                ask_window_manager(app.display.name, int(app.window), add, "ABOVE")
                wait_until(lambda: ("_NET_WM_STATE_ABOVE" in
                                    app.session.window_manager.states(app.window)) == add,
                           10, "the window manager to change the window's state")
                self.assertEqual(commands.measure()["onTop"], add)


class Theme(unittest.TestCase):
    def test_portal_and_gtk_each_switch_the_theme_once_and_everything_agrees(self):
        with Session({"/": PAGE}, bus=True) as session:
            desktop = DesktopSettings(session.display, session.home)
            portal = subprocess.Popen(
                ["/usr/bin/python3", str(Path(__file__).with_name("settings_portal.py")), "0"],
                env={**os.environ, **session.env()}, stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, text=True)
            commands = PageCommands(session)
            try:
                self.assertEqual(portal.stdout.readline().strip(), "ready")
                with App(session=session) as app:
                    self.check_switches(app, desktop, portal, commands)
            finally:
                stop_process(portal)
                portal.stdin.close()
                portal.stdout.close()
                desktop.close()

    def check_switches(self, app: App, desktop: DesktopSettings, portal,
                       commands: PageCommands) -> None:
        start = app.wait_report("ready")
        self.assertEqual((start["theme"], start["dark"]), ("light", False), start)
        events = Events(app)

        def portal_scheme(scheme: int):
            portal.stdin.write(f"{scheme}\n")
            portal.stdin.flush()
            self.assertEqual(portal.stdout.readline().strip(), "changed")

        # [what happens, how, the theme after it]
        switches = [
            ("portal prefers dark", lambda: portal_scheme(1), "dark"),
            ("portal without preference: GTK's light theme", lambda: portal_scheme(0), "light"),
            ("GTK's dark theme", lambda: desktop.set("Net/ThemeName", "Adwaita-dark"), "dark"),
            ("portal prefers light over GTK's dark theme", lambda: portal_scheme(2), "light"),
            ("portal without preference: GTK's dark theme", lambda: portal_scheme(0), "dark"),
            ("GTK's light theme", lambda: desktop.set("Net/ThemeName", "Adwaita"), "light"),
        ]
        for name, switch, theme in switches:
            with self.subTest(name):
                events.mark()
                switch()
                heard = events.settle("window-theme-changed")
                self.assertEqual(named(heard, "window-theme-changed"), [theme], name)
                # The page's CSS may follow a moment after the event.
                now = wait_until(lambda: (m := commands.measure()) and
                                 m["dark"] == (theme == "dark") and m, 10,
                                 f"the page's prefers-color-scheme after {name}")
                self.assertEqual(now["theme"], theme, name)

    def test_a_theme_forced_on_the_program_decides_over_the_portal(self):
        # GTK_THEME draws the window dark whatever the desktop prefers: the query and the
        # page's CSS say so too.
        with Session({"/": PAGE}, bus=True) as session:
            portal = subprocess.Popen(
                ["/usr/bin/python3", str(Path(__file__).with_name("settings_portal.py")), "2"],
                env={**os.environ, **session.env()}, stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE, text=True)
            try:
                self.assertEqual(portal.stdout.readline().strip(), "ready")
                with App(session=session, env={"GTK_THEME": "Adwaita:dark"}) as app:
                    start = app.wait_report("ready")
                    self.assertEqual((start["theme"], start["dark"]), ("dark", True), start)
            finally:
                stop_process(portal)
                portal.stdout.close()


if __name__ == "__main__":
    unittest.main()
