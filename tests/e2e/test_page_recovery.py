"""The web content process ending, in the real window: the dead page's picture gives way at
once to a local notice with a Reload button, the trading site loads again by itself (the
login kept, the bridge answering), and a page that stops again within a minute waits on
the notice for the user's Reload: its button, Ctrl+R or F5."""

import os
import signal
import threading
import time
import unittest
from pathlib import Path

from harness import (DEFAULT_TIMEOUT, App, HarnessError, Page, Request, descendants, html,
                     wait_until)

# The trading page fills the window with this green; the notice's Reload button is blue
# (#2a6df4, as the load error page's). Which of the two is on the screen tells what the
# window shows (the notice runs no script, so it cannot report).
PAGE_GREEN = (0x11, 0xaa, 0x33)
BUTTON_BLUE = (0x2a, 0x6d, 0xf4)

# Logs in with a lasting cookie from script (the server sets another, HttpOnly), then
# reports its cookies and a bridge call's answer.
TRADING_PAGE = html("""
    if (!document.cookie.includes('script_login=')) {
      document.cookie = 'script_login=alice; max-age=3600; path=/; secure';
    }
    ShellBridge.call('plugin:app|name')
      .then((name) => name, (error) => 'refused: ' + error)
      .then((name) => report('loaded', {cookies: document.cookie, bridge: name,
                                        href: location.href}));
""", body="<div style='position:fixed;inset:0;background:#11aa33'></div>")


class HeldPage:
    """The trading page; while held, its requests wait (bounded) until let go, so that
    the test sees what the window shows before the site answers."""

    def __init__(self):
        self._go = threading.Event()
        self._go.set()

    def hold(self) -> None:
        self._go.clear()

    def let_go(self) -> None:
        self._go.set()

    def __call__(self, request: Request) -> Page:
        self._go.wait(DEFAULT_TIMEOUT)
        page = Page(TRADING_PAGE)
        if "server_login=" not in request.headers.get("Cookie", ""):
            page.headers.append(
                ("Set-Cookie", "server_login=bob; Max-Age=3600; Path=/; Secure; HttpOnly"))
        return page


def web_processes(app: App) -> list[int]:
    """The program's own web content processes (below its sandbox's bwrap processes)."""
    found = []
    for pid in descendants(app.process.pid):
        try:
            argv0 = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0]
        except OSError:
            continue
        if Path(argv0.decode("utf-8", "replace")).name == "WebKitWebProcess":
            found.append(pid)
    return found


def kill_web_processes(app: App) -> None:
    """Ends the program's web content processes by SIGKILL, as a crash would."""
    pids = wait_until(lambda: web_processes(app), DEFAULT_TIMEOUT, "a web content process")
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    wait_until(lambda: not set(pids) & set(web_processes(app)), DEFAULT_TIMEOUT,
               "the killed web content processes to go")


def window_pixels(app: App) -> tuple[dict, list[list[tuple[int, int, int]]]]:
    geometry = app.geometry()
    return geometry, app.display.pixels(geometry["x"], geometry["y"], geometry["width"],
                                        geometry["height"])


def shown(app: App) -> str:
    """"notice", "page", or "other" (e.g. both, while one picture replaces the other)."""
    geometry = app.geometry()
    seen = app.display.colours(geometry["x"], geometry["y"], geometry["width"],
                               geometry["height"])
    if BUTTON_BLUE in seen and PAGE_GREEN not in seen:
        return "notice"
    if PAGE_GREEN in seen and BUTTON_BLUE not in seen:
        return "page"
    return "other"


def wait_shown(app: App, what: str) -> None:
    seen = []
    try:
        wait_until(lambda: seen.append(shown(app)) or seen[-1] == what, DEFAULT_TIMEOUT,
                   f"the window to show the {what}")
    except HarnessError as error:
        raise HarnessError(f"{error} (last seen: {seen[-1]}); standard error:\n"
                           f"{app.stderr}") from None


def reload_button(app: App) -> tuple[int, int]:
    """The middle of the notice's Reload button, in window coordinates."""
    _, pixels = window_pixels(app)
    points = [(x, y) for y, row in enumerate(pixels) for x, pixel in enumerate(row)
              if pixel == BUTTON_BLUE]
    if not points:
        raise HarnessError("the Reload button is not on the screen")
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


class PageRecovery(unittest.TestCase):
    def setUp(self):
        self.page = HeldPage()
        self.app = App(pages={"/": self.page})
        self.addCleanup(self.app.close)
        self.addCleanup(self.page.let_go)  # never leave a request of the server waiting
        self.first = self.app.wait_report("loaded")
        wait_shown(self.app, "page")

    def page_loads(self) -> int:
        return len(self.app.server.requests_for("/"))

    def assert_back(self, loads_before: int) -> None:
        """The site was loaded once more, in a new content process that has the login
        and the bridge, and is what the window shows."""
        loaded = self.app.wait_report("loaded")
        self.assertEqual(loaded, self.first)
        self.assertEqual(self.page_loads(), loads_before + 1)
        self.assertIn("server_login=bob", self.app.server.requests_for("/")[-1].headers["Cookie"])
        wait_shown(self.app, "page")

    def test_killed_page_shows_the_notice_and_comes_back_by_itself(self):
        app = self.app
        self.assertEqual(self.first, {"cookies": "script_login=alice", "bridge": "Tallowick",
                                      "href": app.origin + "/"})
        # The login has reached the network side before the kill: the page's report carried it.
        self.assertIn("script_login=alice",
                      app.server.requests_for("/report/loaded", "POST")[-1].headers["Cookie"])

        self.page.hold()
        kill_web_processes(app)
        # The notice replaces the dead picture while the site has not answered yet; the
        # window loads the site by itself, and nothing is shown in another window.
        wait_shown(app, "notice")
        wait_until(lambda: self.page_loads() == 2, DEFAULT_TIMEOUT, "the automatic load")
        self.assertEqual(app.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                         str(app.process.pid)).split(), [app.window])
        self.page.let_go()
        self.assert_back(1)

        # Quitting ends the content process too: that end shows no notice.
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0, app.stderr)
        self.assertEqual(app.stderr.count("the web content process ended"), 1, app.stderr)

    def test_page_stopping_again_within_a_minute_waits_for_reload(self):
        app = self.app
        kill_web_processes(app)
        self.assert_back(1)

        reloads = [
            ("Ctrl+R", lambda: app.key("ctrl+r")),
            ("the Reload button", lambda: app.click(*reload_button(app))),
            ("F5", lambda: app.key("F5")),
        ]
        for name, reload in reloads:
            with self.subTest(reload=name):
                loads = self.page_loads()
                kill_web_processes(app)  # again, less than a minute after the last end
                wait_shown(app, "notice")
                # For a while: the notice stays and the site is not asked for.
                deadline = time.monotonic() + 2.0
                while time.monotonic() < deadline:
                    self.assertEqual(shown(app), "notice")
                    self.assertEqual(self.page_loads(), loads)
                reload()
                self.assert_back(loads)


if __name__ == "__main__":
    unittest.main()
