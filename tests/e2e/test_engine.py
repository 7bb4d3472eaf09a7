"""What the web engine asks of the shell, answered in the real window: script dialogs,
failed loads (the page stays; a first load that fails shows a local page and recovers),
the mouse's side buttons, the engine settings, camera and microphone permission and the
file chooser."""

import os
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from accessibility import AccessibilityBus
from harness import (DEFAULT_TIMEOUT, SETTINGS, App, HarnessError, Page, Session, TradingServer,
                     html, stop_process, wait_until)

# The page's whole area is one element, so any point in the window hits it.
FULL_PAGE = "position:fixed;inset:0;margin:0"


class ScriptDialogs(unittest.TestCase):
    def test_dialogs_show_nothing_and_return_at_once(self):
        script = """
            const r = {};
            r.alert = String(alert('hello'));
            r.confirm = confirm('sure?');
            r.prompt = prompt('name?', 'default');
            r.after = 'done';
            window.onbeforeunload = (e) => { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };
            // The engine asks before unloading only after the user has touched the page.
            document.addEventListener('mousedown', () => { location.href = '/next'; });
            report('dialogs', r);
        """
        pages = {"/": html(script, body=f"<div style='{FULL_PAGE}'></div>"),
                 "/next": html("report('next', location.pathname)")}
        with App(pages=pages) as app:
            # Without the shell's handler the engine draws a modal dialog and the page
            # blocks: nothing would be reported.
            self.assertEqual(app.wait_report("dialogs"),
                             {"alert": "undefined", "confirm": False, "prompt": None, "after": "done"})
            # A page that asks before unloading is left without a question.
            app.click(400, 300, 1)
            self.assertEqual(app.wait_report("next"), "/next")
            self.assertEqual(len(app.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                                 str(app.process.pid)).split()), 1)


# A page with a typed value and a script variable; it follows each link in turn and
# reports its state after each: a replaced document would report nothing more.
KEEP_PAGE = html("""
    window.marker = 'kept-' + Math.random();
    const input = document.getElementById('note');
    input.focus();
    report('ready', true);
    const hrefs = ['mailto:desk@example.com', 'tel:+15550100', 'wc:pair?id=1', '/bytes.bin',
                   '/unknown-type'];
    (async () => {
      await new Promise((resolve) => {
        const poll = () => input.value === 'typed' ? resolve() : setTimeout(poll, 20);
        poll();
      });
      const marker = window.marker;
      for (const href of hrefs) {
        const link = document.createElement('a');
        link.href = href;
        document.body.appendChild(link);
        link.click();
        // The engine settles a navigation within this bound; a replaced page never reports.
        await new Promise((resolve) => setTimeout(resolve, 1500));
        await report('state', {href, value: input.value, marker: window.marker === marker,
                               location: location.pathname, title: document.title});
      }
    })();
""", body="<input id='note'>")


class FailedLoads(unittest.TestCase):
    def test_links_the_engine_cannot_follow_leave_the_page_as_it_was(self):
        pages = {
            "/": KEEP_PAGE,
            "/bytes.bin": Page(b"\x00\x01binary payload\xff" * 64, "application/octet-stream"),
            "/unknown-type": Page("some text", "application/x-tallowick-unknown"),
        }
        with App(pages=pages) as app:
            app.wait_report("ready")
            app.type("typed")
            for href in ["mailto:desk@example.com", "tel:+15550100", "wc:pair?id=1",
                         "/bytes.bin", "/unknown-type"]:
                with self.subTest(href):
                    self.assertEqual(app.wait_report("state"),
                                     {"href": href, "value": "typed", "marker": True,
                                      "location": "/", "title": "Trading"})
            # The responses were really fetched, and nothing was handed to the opener.
            self.assertEqual(len(app.server.requests_for("/bytes.bin")), 1)
            self.assertEqual(len(app.server.requests_for("/unknown-type")), 1)
            self.assertEqual(app.opener.calls(), [])
            # Nothing was saved either.
            self.assertEqual([p for p in app.session.home.rglob("bytes.bin*")], [])


# The local error page's "Try again" button is blue (#2a6df4); finding it on the screen
# tells that the page is shown (it runs no script, so it cannot report).
BUTTON_BLUE = (0x2a, 0x6d, 0xf4)


def error_page_shown(app: App) -> bool:
    geometry = app.geometry()
    return BUTTON_BLUE in app.display.colours(geometry["x"], geometry["y"],
                                              min(geometry["width"], 1900),
                                              min(geometry["height"], 1000))


class FirstLoadOffline(unittest.TestCase):
    PAGES = {"/": html("report('loaded', location.href)")}

    def launch_offline(self, session: Session) -> App:
        session.server.close()  # nothing listens: the first load fails
        app = session.launch()
        wait_until(lambda: error_page_shown(app), 30, "the local error page")
        return app

    def bring_server_back(self, session: Session) -> None:
        session.server = TradingServer(self.PAGES)

    def test_network_back_loads_the_site_once_by_itself(self):
        with Session(self.PAGES) as session:
            with self.launch_offline(session) as app:
                self.bring_server_back(session)
                try:
                    # Test builds take SIGUSR2 as the system's "network available" report.
                    os.kill(app.process.pid, signal.SIGUSR2)
                    self.assertEqual(app.wait_report("loaded"), app.origin + "/")
                    wait_until(lambda: not error_page_shown(app), 30, "the site to be painted")
                    # Once loaded, another report does not load it again.
                    os.kill(app.process.pid, signal.SIGUSR2)
                    app.key("x")  # a round trip through the program's main loop
                    self.assertEqual(len(session.server.requests_for("/")), 1)
                finally:
                    session.server.close()

    def test_try_again_loads_the_site(self):
        with Session(self.PAGES) as session:
            with self.launch_offline(session) as app:
                self.bring_server_back(session)
                try:
                    app.key("Tab", "Return")  # the page's only link: "Try again"
                    self.assertEqual(app.wait_report("loaded"), app.origin + "/")
                finally:
                    session.server.close()


# Side buttons: page "a" sends itself to "b" once; "b" reports the mouse events it sees.
SIDE_A = html("""
    window.addEventListener('pageshow', () => report('shown', 'a'));
    if (!sessionStorage.getItem('went')) {
      sessionStorage.setItem('went', '1');
      setTimeout(() => { location.href = '/b'; }, 0);
    }
""", body=f"<div id='area' style='{FULL_PAGE}'></div>")


def side_b(cancel: bool) -> str:
    return html("""
    window.addEventListener('pageshow', () => report('shown', 'b'));
    const seen = (e) => {
      if (CANCEL && e.type === 'mouseup') e.preventDefault();
      // Sent at once (a mouseup may start a navigation), numbered to restore the order.
      window.seq = (window.seq || 0) + 1;
      report('mouse', {seq: window.seq, type: e.type, button: e.button, buttons: e.buttons,
        detail: e.detail, clientX: e.clientX, clientY: e.clientY, screenX: e.screenX,
        screenY: e.screenY, pageX: e.pageX, pageY: e.pageY, x: e.x, y: e.y,
        target: e.target.id, trusted: e.isTrusted, bubbles: e.bubbles,
        cancelable: e.cancelable, composed: e.composed, ctrlKey: e.ctrlKey});
    };
    for (const type of ['mousedown', 'mouseup']) document.addEventListener(type, seen);
    """.replace("CANCEL", "true" if cancel else "false"),
        body=f"<div id='area' style='{FULL_PAGE}'></div>")


class SideButtons(unittest.TestCase):
    @staticmethod
    def two_events(app: App) -> list[dict]:
        """The next two mouse events the page saw, in the order it saw them."""
        events = sorted((app.wait_report("mouse"), app.wait_report("mouse")),
                        key=lambda e: e["seq"])
        for event in events:
            del event["seq"]
        return events

    def expected(self, reference: dict, type_: str, button: int, buttons: int) -> dict:
        return {**reference, "type": type_, "button": button, "buttons": buttons,
                "trusted": False, "bubbles": True, "cancelable": True, "composed": True}

    def test_back_and_forward_reach_the_page_and_navigate(self):
        with App(pages={"/": SIDE_A, "/b": side_b(cancel=False)}) as app:
            self.assertEqual(app.wait_report("shown"), "a")
            self.assertEqual(app.wait_report("shown"), "b")
            # The engine's own events for a left click at the same point give the
            # coordinates the side buttons' events must have.
            app.click(400, 300, 1)
            down, _ = self.two_events(app)
            reference = {k: down[k] for k in ("detail", "clientX", "clientY", "screenX",
                                               "screenY", "pageX", "pageY", "x", "y", "target",
                                               "ctrlKey")}
            self.assertEqual(reference["target"], "area")

            app.click(400, 300, 8)
            self.assertEqual(self.two_events(app),
                             [self.expected(reference, "mousedown", 3, 8),
                              self.expected(reference, "mouseup", 3, 0)])
            self.assertEqual(app.wait_report("shown"), "a")

            app.click(400, 300, 9)
            self.assertEqual(app.wait_report("shown"), "b")

    def test_cancelled_mouseup_does_not_navigate(self):
        with App(pages={"/": SIDE_A, "/b": side_b(cancel=True)}) as app:
            app.wait_report("shown")
            self.assertEqual(app.wait_report("shown"), "b")
            app.click(400, 300, 8)
            self.assertEqual([(e["type"], e["button"]) for e in self.two_events(app)],
                             [("mousedown", 3), ("mouseup", 3)])
            # A left click afterwards still reaches page "b": the page did not change.
            app.click(400, 300, 1)
            self.assertEqual([e["button"] for e in self.two_events(app)], [0, 0])
            self.assertEqual(app.server.reports("shown"), ["a", "b"])


# Settings, seen from a page.
SETTINGS_SCRIPT = """
    const view = () => ({dpr: window.devicePixelRatio, scale: visualViewport.scale,
                         width: innerWidth, height: innerHeight});
    report('view', view());
    document.addEventListener('keydown', (e) => {
      if (e.key === 'z') report('after', {view: view(), focused: document.activeElement.id});
    });
    // A second of generated sound, played without any user gesture.
    const rate = 8000, samples = rate;
    const buffer = new ArrayBuffer(44 + samples * 2);
    const d = new DataView(buffer);
    const text = (at, s) => [...s].forEach((c, i) => d.setUint8(at + i, c.charCodeAt(0)));
    text(0, 'RIFF'); d.setUint32(4, 36 + samples * 2, true); text(8, 'WAVEfmt ');
    d.setUint32(16, 16, true); d.setUint16(20, 1, true); d.setUint16(22, 1, true);
    d.setUint32(24, rate, true); d.setUint32(28, rate * 2, true); d.setUint16(32, 2, true);
    d.setUint16(34, 16, true); text(36, 'data'); d.setUint32(40, samples * 2, true);
    for (let i = 0; i < samples; i++) d.setInt16(44 + i * 2, Math.sin(i / 4) * 8000, true);
    const audio = new Audio(URL.createObjectURL(new Blob([buffer], {type: 'audio/wav'})));
    audio.muted = false;
    audio.play().then(() => report('autoplay', {played: true, muted: audio.muted}),
                      (e) => report('autoplay', {played: false, error: e.name}));
"""
SETTINGS_BODY = "<a id='link' href='#'>link</a> <input id='field'>"
SETTINGS_PAGE = html(SETTINGS_SCRIPT, body=SETTINGS_BODY)
# The same page, which loads itself again once it has reported "after": a new document for
# each row of a table run in one window.
RELOADING = """
    document.addEventListener('keydown', (e) => { if (e.key === 'z') location.reload(); });
"""
SETTINGS_ROWS_PAGE = html(SETTINGS_SCRIPT + RELOADING, body=SETTINGS_BODY)


class Settings(unittest.TestCase):
    def test_autoplay_with_sound_starts_without_a_gesture(self):
        with App(pages={"/": SETTINGS_PAGE}) as app:
            self.assertEqual(app.wait_report("autoplay"), {"played": True, "muted": False})

    def test_tab_reaches_links(self):
        with App(pages={"/": SETTINGS_PAGE}) as app:
            app.wait_report("view")
            app.key("Tab", "z")
            self.assertEqual(app.wait_report("after")["focused"], "link")

    def test_no_zoom_and_no_developer_tools_from_keys_or_wheel(self):
        wheel = ["keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl"]
        cases = [("zoom keys", ["ctrl+plus", "ctrl+equal", "ctrl+minus"], None),
                 ("ctrl+wheel", [], wheel),
                 ("inspector keys", ["ctrl+shift+i"], None),
                 ("toolkit inspector keys", ["ctrl+shift+d"], None),
                 ("F12", ["F12"], None),
                 ("inspect element keys", ["ctrl+shift+c"], None)]
        # One window: the view's zoom and an inspector would outlast the row's document,
        # and the row that made them sees them; each row starts on a new document.
        with App(pages={"/": SETTINGS_ROWS_PAGE}) as app:
            for name, keys, mouse in cases:
                with self.subTest(name):
                    before = app.wait_report("view")
                    app.click(600, 400, 1)
                    if mouse:
                        app.display.run("xdotool", *mouse)
                    if keys:
                        app.key(*keys)
                    app.key("z")  # reaches the page once the keys before it were handled
                    self.assertEqual(app.wait_report("after")["view"], before)
                    # No inspector window, docked or apart.
                    self.assertEqual(len(app.display.run(
                        "xdotool", "search", "--onlyvisible", "--pid",
                        str(app.process.pid)).split()), 1)


class ContextMenu(unittest.TestCase):
    def test_standard_entries_and_no_inspection_entry(self):
        # Read over the accessibility bus, as the menu bar's tests read their menus.
        with Session({"/": SETTINGS_PAGE}, bus=True) as session, \
                AccessibilityBus(session) as a11y, session.launch() as app:
            app.wait_report("view")
            window = wait_until(lambda: a11y.application(app).window("Tallowick"),
                                DEFAULT_TIMEOUT, "the window's accessible")
            app.click(600, 400, 3)
            # The menu's own window (override-redirect) first: a cheap X question, before
            # the slower walk of the accessible tree.
            wait_until(lambda: len(app.display.run(
                "xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid)).split()) > 1,
                DEFAULT_TIMEOUT, "the context menu's window")

            def entries():
                menus = window.find_all("menu")
                return [node.name for menu in menus for node, _ in menu.walk()
                        if node.role == "menu item"]

            # The engine's own entry for a page appears: the menu is its standard one. (The
            # menu bar's menus may be in the tree too; they have no such entry.)
            shown = wait_until(lambda: (found := entries()) and "Reload" in found and found,
                               DEFAULT_TIMEOUT, "the context menu with its Reload entry")
            self.assertFalse([entry for entry in shown if "nspect" in entry], shown)
            app.key("Escape")


# Camera and microphone: the shell asks; the mock devices of the test build answer.
MEDIA_PAGE = html("""
    document.getElementById('ask').onclick = () => {
      navigator.mediaDevices.getUserMedia({audio: true, video: true}).then(
        (stream) => report('media', {granted: true,
                                     kinds: stream.getTracks().map((t) => t.kind).sort()}),
        (e) => report('media', {granted: false, error: e.name}));
    };
    report('ready', true);
""", body=f"<button id='ask' style='{FULL_PAGE}'>ask</button>")


def find_window(app: App, name: str) -> str:
    def found():
        ids = app.display.run("xdotool", "search", "--onlyvisible", "--name", name,
                              check=False).split()
        return ids[0] if ids else None
    return wait_until(found, 30, f"a window called {name!r}")


class MediaPermission(unittest.TestCase):
    def test_user_decides_each_request(self):
        # A new document for each case: the engine itself remembers an answer for the
        # document that got it.
        cases = [("alt+a", {"granted": True, "kinds": ["audio", "video"]}),
                 ("alt+d", {"granted": False, "error": "NotAllowedError"}),
                 ("Escape", {"granted": False, "error": "NotAllowedError"})]
        for key, expected in cases:
            with self.subTest(key), App(pages={"/": MEDIA_PAGE}) as app:
                app.wait_report("ready")
                app.click(400, 300, 1)
                dialog = find_window(app, "Camera and Microphone")
                app.display.run("xdotool", "windowfocus", "--sync", dialog)
                app.key(key)
                self.assertEqual(app.wait_report("media"), expected)
                wait_until(lambda: not app.display.run(
                    "xdotool", "search", "--onlyvisible", "--name", "Camera and Microphone",
                    check=False).split(), 30, "the prompt to close")


FILE_PAGE = html("""
    const input = document.getElementById('file');
    input.addEventListener('change', () =>
      report('files', [...input.files].map((f) => f.name)));
    document.addEventListener('keydown', (e) => {
      if (e.key === 'z') report('files-now', [...input.files].map((f) => f.name));
    });
    report('ready', true);
""", body=f"<input id='file' type='file' multiple style='{FULL_PAGE};opacity:0.5'>")


class FileChooser(unittest.TestCase):
    def test_chosen_file_reaches_the_input_and_cancel_changes_nothing(self):
        with tempfile.TemporaryDirectory() as directory:
            chosen = Path(directory) / "statement.csv"
            chosen.write_text("a,b\n", encoding="utf-8")
            with App(pages={"/": FILE_PAGE}) as app:
                app.wait_report("ready")
                app.click(400, 300, 1)
                dialog = find_window(app, "Choose Files")
                app.display.run("xdotool", "windowfocus", "--sync", dialog)
                app.key("ctrl+l")
                app.type(str(chosen))
                app.key("Return")
                self.assertEqual(app.wait_report("files"), ["statement.csv"])

                # Cancelled: the input keeps its file; no change event.
                app.click(400, 300, 1)
                dialog = find_window(app, "Choose Files")
                app.display.run("xdotool", "windowfocus", "--sync", dialog)
                app.key("Escape")
                wait_until(lambda: not app.display.run(
                    "xdotool", "search", "--onlyvisible", "--name", "Choose Files",
                    check=False).split(), 30, "the chooser to close")
                app.key("z")
                self.assertEqual(app.wait_report("files-now"), ["statement.csv"])
                self.assertEqual(app.server.reports("files"), [["statement.csv"]])


if __name__ == "__main__":
    unittest.main()


# Drag and drop: the page listens for the shell's drag events and for the engine's own.
DROP_PAGE = html("""
    const seen = [];
    for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
      document.addEventListener(type, (e) => {
        if (!seen.includes(type)) { seen.push(type); report('dom', type); }
        e.preventDefault();
      });
    }
    document.addEventListener('mousedown', (e) => report('click', {x: e.clientX, y: e.clientY}));
    (async () => {
      for (const event of ['drag-entered', 'drag-over', 'drag-dropped', 'drag-left']) {
        const handler = ShellBridge.registerCallback(({payload}) => report(event, payload));
        await ShellBridge.call('plugin:event|listen', {event, target: {kind: 'any'}, handler});
      }
      report('ready', {dpr: devicePixelRatio, url: location.href});
    })();
""", body=f"<div id='area' style='{FULL_PAGE}'></div>")


class DragAndDrop(unittest.TestCase):
    def drag(self, app: App, source_args: list[str], to: tuple[int, int]) -> None:
        """Drags from a small source window at the screen's top-left to `to` (screen)."""
        helper = subprocess.Popen([SETTINGS["drag_source"], *source_args],
                                  env={**app.session.env()}, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            window = find_window(app, "^Drag source$")
            app.display.run("xdotool", "windowmove", "--sync", window, "0", "0")
            run = lambda *a: app.display.run("xdotool", *a)
            run("mousemove", "--sync", "60", "60")
            run("mousedown", "1")
            steps = [(70, 70), (90, 90)] + [(to[0] - d, to[1] - d) for d in (60, 40, 20, 10, 5)]
            for x, y in steps:
                run("mousemove", "--sync", str(x), str(y))
            # The helper begins its drag only once it has handled the press and enough
            # motion; on a busy machine the moves above can all be consumed before that, and
            # a drag that has begun waits for the next motion. So, as a hand would, keep
            # moving one pixel either side of the target until the page hears the drag.
            deadline = time.monotonic() + DEFAULT_TIMEOUT
            nudge = 1
            while not app.server.reports("drag-entered"):
                if time.monotonic() > deadline:
                    raise HarnessError("the drag never entered the web view")
                run("mousemove", "--sync", str(to[0] + nudge), str(to[1]))
                nudge = -nudge
                time.sleep(0.1)
            self.entered = app.wait_report("drag-entered")
            # The last motion, exactly at the target (always a move: the nudges are never
            # zero), and the page has seen it; then the drop.
            overs = len(app.server.reports("drag-over"))
            run("mousemove", "--sync", str(to[0]), str(to[1]))
            wait_until(lambda: len(app.server.reports("drag-over")) > overs, DEFAULT_TIMEOUT,
                       "the drag's last motion")
            run("mouseup", "1")
        finally:
            stop_process(helper)

    def test_dropped_files_reach_the_page_as_shell_events_only(self):
        with tempfile.TemporaryDirectory() as directory:
            files = [str(Path(directory) / name) for name in ("a.csv", "b c.txt")]
            for name in files:
                Path(name).write_text("x", encoding="utf-8")
            with App(pages={"/": DROP_PAGE}) as app:
                ready = app.wait_report("ready")
                # Where the web view is: a left click gives the page's own coordinates.
                app.click(600, 400, 1)
                click = app.wait_report("click")
                geometry = app.geometry()
                target = (geometry["x"] + 600, geometry["y"] + 400)
                self.drag(app, files, target)
                dropped = app.wait_report("drag-dropped")
                self.assertEqual(self.entered["paths"], files)
                self.assertEqual(dropped["paths"], files)
                # In the web view, in physical pixels: where the page saw the click.
                self.assertEqual(dropped["position"], {"x": round(click["x"] * ready["dpr"]),
                                                       "y": round(click["y"] * ready["dpr"])})
                # Nothing was opened or navigated, and the engine gave the page no drop.
                app.key("z")
                self.assertEqual(app.server.reports("drag-left"), [])
                self.assertNotIn("drop", app.server.reports("dom"))
                self.assertEqual(len(app.server.requests_for("/")), 1)
                self.assertEqual(app.opener.calls(), [])


# A word to select and drag within the page, and a place to drop it.
TEXT_DRAG_PAGE = html("""
    const seen = [];
    for (const type of ['dragstart', 'dragend', 'dragenter', 'dragover', 'dragleave', 'drop']) {
      document.addEventListener(type, (e) => {
        if (!seen.includes(type)) { seen.push(type); report('dom', type); }
      });
    }
    document.addEventListener('keydown', () => report('seen', seen));
    document.addEventListener('mousedown', (e) => report('click', {x: e.clientX, y: e.clientY}),
                              {once: true});
    (async () => {
      for (const event of ['drag-entered', 'drag-dropped']) {
        const handler = ShellBridge.registerCallback(({payload}) => report(event, payload));
        await ShellBridge.call('plugin:event|listen', {event, target: {kind: 'any'}, handler});
      }
      const word = document.getElementById('word');
      // After the test's first click (which would clear a selection), the word is selected.
      document.addEventListener('click', () => {
        getSelection().selectAllChildren(word);
        report('selected', getSelection().toString());
      }, {once: true});
      const box = word.getBoundingClientRect();
      report('ready', {x: box.left + box.width / 2, y: box.top + box.height / 2});
    })();
""", body="<p style='font-size:48px;margin:40px'><span id='word'>Quote</span> and more</p>"
          "<textarea style='position:fixed;left:40px;top:300px;width:500px;height:200px'>"
          "</textarea>")


class TextDrag(unittest.TestCase):
    def test_text_dragged_within_the_page_gets_no_drop_events(self):
        with App(pages={"/": TEXT_DRAG_PAGE}) as app:
            word = app.wait_report("ready")
            # Where the page is in the window: a click gives the page's own coordinates.
            app.click(700, 250)
            click = app.wait_report("click")
            self.assertEqual(app.wait_report("selected"), "Quote")
            x = round(word["x"] + 700 - click["x"])
            y = round(word["y"] + 250 - click["y"])
            run = lambda *a: app.display.run("xdotool", *a)
            # The page has selected the word: drag the selection to the text area, in small
            # steps.
            run("mousemove", "--window", app.window, str(x), str(y))
            run("mousedown", "1")
            for step in range(1, 13):
                run("mousemove", "--window", app.window, str(x + step * 5), str(y + step * 25))
            # As with a drag from another program: a drag that has begun waits for motion.
            deadline = time.monotonic() + DEFAULT_TIMEOUT
            nudge = 1
            while not app.server.reports("drag-entered"):
                if time.monotonic() > deadline:
                    raise HarnessError("the drag never reached the shell; the page saw "
                                       f"{app.server.reports('dom')}")
                run("mousemove", "--window", app.window, str(x + 60 + nudge), str(y + 300))
                nudge = -nudge
                time.sleep(0.1)
            entered = app.wait_report("drag-entered")
            run("mouseup", "1")
            dropped = app.wait_report("drag-dropped")
            app.key("z")
            seen = app.wait_report("seen")
            # The drag began in the page, and the shell took it: no paths, nothing dropped.
            self.assertEqual(entered["paths"], [])
            self.assertEqual(dropped["paths"], [])
            self.assertIn("dragstart", seen)
            for event in ("dragenter", "dragover", "drop"):
                self.assertNotIn(event, seen)
            self.assertEqual(app.server.reports("dom").count("drop"), 0)
