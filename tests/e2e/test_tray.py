"""Tray icons from a trading page in the real window, against a stand-in status bar on the
test's own session bus (status_notifier_watcher.py): the item the page makes registers with
org.kde.StatusNotifierWatcher and reads back over D-Bus as the page set it (title, tooltip,
pixmap, status, menu), the desktop's clicks and scrolls reach the page as events, changes
are signalled, and removing an item takes it off the bus. Without a status bar the page
gets a clear error."""

import json
import os
import queue
import subprocess
import threading
import unittest
from pathlib import Path

from harness import DEFAULT_TIMEOUT, App, HarnessError, Session, html, stop_process

ITEM_PATH = "/StatusNotifierItem"
ITEM = "org.kde.StatusNotifierItem"
MENU_PATH = "/MenuBar"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"

# 2x1 pixels, RGBA, alpha not premultiplied; and the same as ARGB32 in network byte order.
RGBA = [255, 0, 0, 128, 10, 20, 30, 255]
ARGB = [128, 255, 0, 0, 255, 10, 20, 30]


class Watcher:
    """The stand-in status bar, and D-Bus calls made through it."""

    def __init__(self, session: Session):
        self._process = subprocess.Popen(
            ["/usr/bin/python3", str(Path(__file__).with_name("status_notifier_watcher.py"))],
            env={**os.environ, **session.env()}, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, text=True)
        self._events: queue.Queue = queue.Queue()
        self._replies: queue.Queue = queue.Queue()
        self._next_id = 1
        self.seen: list[dict] = []  # every event so far, in order
        self._taken: set[int] = set()  # indexes into `seen` that wait_event returned
        threading.Thread(target=self._read, daemon=True).start()
        self.wait_event("ready")

    def _read(self) -> None:
        for line in self._process.stdout:
            message = json.loads(line)
            (self._replies if "reply" in message else self._events).put(message)

    def wait_event(self, kind: str, timeout: float = DEFAULT_TIMEOUT, **match) -> dict:
        """The first event of `kind` whose fields include `match` that no earlier call
        returned, waiting for it if it has not come yet."""
        def matches(index: int) -> bool:
            event = self.seen[index]
            return (index not in self._taken and event["event"] == kind and
                    all(event.get(k) == v for k, v in match.items()))
        index = next((i for i in range(len(self.seen)) if matches(i)), None)
        while index is None:
            try:
                self.seen.append(self._events.get(timeout=timeout))
            except queue.Empty:
                raise HarnessError(f"timed out waiting for the watcher's '{kind}' {match}; "
                                   f"seen: {self.seen}") from None
            if matches(len(self.seen) - 1):
                index = len(self.seen) - 1
        self._taken.add(index)
        return self.seen[index]

    def signals(self, interface: str) -> list:
        """The names (and arguments) of the signals received so far from `interface`."""
        while not self._events.empty():
            self.seen.append(self._events.get())
        return [[e["name"], e["args"]] for e in self.seen
                if e["event"] == "signal" and e["interface"] == interface]

    def call(self, destination: str, path: str, interface: str, method: str,
             signature: str | None = None, *args):
        request = {"id": self._next_id, "destination": destination, "path": path,
                   "interface": interface, "method": method, "signature": signature,
                   "args": list(args)}
        self._next_id += 1
        self._process.stdin.write(json.dumps(request) + "\n")
        self._process.stdin.flush()
        try:
            reply = self._replies.get(timeout=DEFAULT_TIMEOUT)
        except queue.Empty:
            raise HarnessError(f"no answer to {method}") from None
        if "error" in reply:
            raise HarnessError(f"{method} failed: {reply['error']}")
        return reply["value"]

    def properties(self, service: str) -> dict:
        return self.call(service, ITEM_PATH, PROPERTIES, "GetAll", "(s)", ITEM)[0]

    def close(self) -> None:
        stop_process(self._process)
        self._process.stdin.close()
        self._process.stdout.close()


PAGE = """
const call = (cmd, args) => ShellBridge.call(cmd, args);
const outcome = (promise) => promise.then((value) => ({ok: true, value}),
                                          (error) => ({ok: false, error: String(error)}));
const BAD_CALLS = %(bad_calls)s;
let clicks = 0;
const listen = (event, handle) => call('plugin:event|listen', {event,
    handler: ShellBridge.registerCallback(({payload}) => handle(payload))});

// After the first click: change everything the item shows.
async function change(rid) {
  const r = {};
  for (const [op, args] of [['set_title', {title: 'ETH 3,500'}], ['set_tooltip', {tooltip: null}],
                            ['set_icon', {icon: null}], ['set_visible', {visible: false}],
                            ['set_show_menu_on_left_click', {showMenuOnLeftClick: true}],
                            ['set_icon_as_template', {asTemplate: true}],
                            ['set_temp_dir_path', {path: '/tmp/tray-icons'}]]) {
    r[op] = await outcome(call('plugin:tray|' + op, {rid, ...args}));
  }
  report('changed', r);
}

// After a scroll: take the item away by its id, and a second one by its resource id.
async function remove(rid) {
  const r = {};
  r.second = await call('plugin:tray|new', {id: 'second', title: 'Second'});
  r.removed = await outcome(call('plugin:tray|remove_by_id', {id: 'ticker'}));
  r.afterRemove = await call('plugin:tray|get_by_id', {id: 'ticker'});
  r.setAfterRemove = await outcome(call('plugin:tray|set_title', {rid, title: 'x'}));
  r.removeAgain = await outcome(call('plugin:tray|remove_by_id', {id: 'ticker'}));
  r.closed = await outcome(call('plugin:resources|close', {rid: r.second}));
  r.secondAfterClose = await call('plugin:tray|get_by_id', {id: 'second'});
  report('removed', r);
}

(async () => {
  let rid = 0;
  await listen('tray-icon-clicked', (payload) => {
    report('clicked', payload);
    if (++clicks === 1) change(rid);
  });
  await listen('tray-icon-scrolled', (payload) => { report('scrolled', payload); remove(rid); });
  const icon = await call('plugin:image|new', {rgba: %(rgba)s, width: 2, height: 1});
  const item = (options) => call('plugin:menu|new', options);
  const open = await item({kind: 'item', id: 'open', text: 'Open_Window'});
  const alerts = await item({kind: 'check', id: 'alerts', text: 'Alerts', checked: true});
  const menu = await item({kind: 'menu', items: [
      open.rid, (await item({kind: 'separator'})).rid, alerts.rid]});
  // A chosen menu item is reported; then the page renames another.
  await listen('tray-menu-item-activated', async (payload) => {
    report('menu-activated', payload);
    await call('plugin:menu|set_text', {rid: open.rid, text: 'Show'});
  });
  const r = {};
  rid = await call('plugin:tray|new', {id: 'ticker', icon, title: 'BTC 97,000',
                                       tooltip: 'Tallowick: BTC 97,000', menu: menu.rid,
                                       showMenuOnLeftClick: false});
  r.rid = rid;
  r.image = icon;
  r.byId = await call('plugin:tray|get_by_id', {id: 'ticker'});
  r.unknown = await call('plugin:tray|get_by_id', {id: 'nope'});
  r.errors = {};
  for (const [name, op, args] of BAD_CALLS) {
    const filled = JSON.parse(JSON.stringify(args).replaceAll('"$rid"', String(rid))
                                                  .replaceAll('"$image"', String(icon)));
    r.errors[name] = await outcome(call('plugin:tray|' + op, filled));
  }
  report('created', r);
})().catch((error) => report('created', {failed: String(error)}));
"""

# [name, operation, arguments ("$rid" is the item's resource id, "$image" the image's), the
# error]. Each is refused and changes nothing.
BAD_CALLS = [
    ["duplicate id", "new", {"id": "ticker"}, 'there is already a tray icon with the id "ticker"'],
    ["id not a text", "new", {"id": 7}, 'invalid argument "id" for tray|new: expected a text or null'],
    ["icon not an image", "new", {"icon": "$rid"},
     'the resource $rid is a tray icon, not an image'],
    ["title not a text", "set_title", {"rid": "$rid", "title": 5},
     'invalid argument "title" for tray|set_title: expected a text or null'],
    ["visible missing", "set_visible", {"rid": "$rid"},
     'invalid argument "visible" for tray|set_visible: expected true or false'],
    ["rid of an image", "set_title", {"rid": "$image", "title": "x"},
     'the resource $image is an image, not a tray icon'],
    ["temp dir not a text", "set_temp_dir_path", {"rid": "$rid", "path": ["/tmp"]},
     'invalid argument "path" for tray|set_temp_dir_path: expected a text or null'],
    ["unknown id", "remove_by_id", {"id": "nope"}, 'there is no tray icon with the id "nope"'],
]


class TrayIconOnTheStatusBar(unittest.TestCase):
    def test_item_properties_clicks_changes_and_removal(self):
        page = html(PAGE % {"bad_calls": json.dumps([c[:3] for c in BAD_CALLS]),
                            "rgba": json.dumps(RGBA)})
        with Session({"/": page}, bus=True) as session:
            watcher = Watcher(session)
            try:
                with App(session=session) as app:
                    self._check(app, watcher)
            finally:
                watcher.close()

    def _check(self, app: App, watcher: Watcher) -> None:
        created = app.wait_report("created")
        self.assertNotIn("failed", created, created)
        rid = created["rid"]
        self.assertEqual(created["byId"], rid)
        self.assertIsNone(created["unknown"])
        for name, _, _, error in BAD_CALLS:
            with self.subTest(bad_call=name):
                got = created["errors"][name]
                expected = (error.replace("$rid", str(rid))
                            .replace("$image", str(created["image"])))
                self.assertEqual(got, {"ok": False, "error": expected})

        registered = watcher.wait_event("registered")
        service = registered["service"]
        self.assertRegex(service, r"^org\.kde\.StatusNotifierItem-\d+-\d+$")
        props = watcher.properties(service)
        self.assertEqual(props["Id"], "ticker")
        self.assertEqual(props["Title"], "BTC 97,000")
        self.assertEqual(props["ToolTip"], ["", [], "Tallowick: BTC 97,000", ""])
        self.assertEqual(props["IconPixmap"], [[2, 1, ARGB]])
        self.assertEqual(props["IconName"], "")
        self.assertEqual(props["Status"], "Active")
        self.assertEqual(props["Category"], "ApplicationStatus")
        self.assertEqual(props["Menu"], MENU_PATH)
        self.assertIs(props["ItemIsMenu"], False)  # the page wants left clicks for itself

        # The page's menu, as the D-Bus menu protocol gives it (a literal "_" doubled).
        revision, layout = watcher.call(service, MENU_PATH, MENU, "GetLayout", "(iias)", 0, -1, [])
        self.assertEqual(layout, [0, {"children-display": "submenu"}, [
            [1, {"label": "Open__Window"}, []],
            [2, {"type": "separator"}, []],
            [3, {"label": "Alerts", "toggle-type": "checkmark", "toggle-state": 1}, []]]])
        self.assertEqual(watcher.call(service, MENU_PATH, PROPERTIES, "Get", "(ss)", MENU,
                                      "Version"), [3])
        # Choosing "Alerts" in the status bar's menu: the page hears of it, the check mark
        # turns over, and the page's renaming of "Open_Window" reaches the menu.
        watcher.call(service, MENU_PATH, MENU, "Event", "(isvu)", 3, "clicked",
                     {"variant": ["s", ""]}, 0)
        self.assertEqual(app.wait_report("menu-activated"), {"id": "alerts", "trayId": "ticker"})
        self.assertEqual(watcher.wait_event("signal", name="ItemsPropertiesUpdated")["args"],
                         [[[3, {"label": "Alerts", "toggle-type": "checkmark",
                                "toggle-state": 0}]], []])
        self.assertEqual(watcher.wait_event("signal", name="ItemsPropertiesUpdated")["args"],
                         [[[1, {"label": "Show"}]], []])
        self.assertEqual(watcher.call(service, MENU_PATH, MENU, "GetLayout", "(iias)", 0, -1,
                                      ["label"]),
                         [revision, [0, {}, [[1, {"label": "Show"}, []], [2, {}, []],
                                             [3, {"label": "Alerts"}, []]]]])
        with self.assertRaisesRegex(HarnessError, "there is no menu item with the id 42"):
            watcher.call(service, MENU_PATH, MENU, "Event", "(isvu)", 42, "clicked",
                         {"variant": ["s", ""]}, 0)

        # A left click, as the status bar reports it.
        watcher.call(service, ITEM_PATH, ITEM, "Activate", "(ii)", 12, 34)
        self.assertEqual(app.wait_report("clicked"), {
            "id": "ticker", "rid": rid, "button": "left", "position": {"x": 12, "y": 34}})
        changed = app.wait_report("changed")
        self.assertTrue(all(outcome == {"ok": True, "value": None}
                            for outcome in changed.values()), changed)
        watcher.wait_event("signal", name="NewStatus", args=["Passive"])
        props = watcher.properties(service)
        self.assertEqual(props["Title"], "ETH 3,500")
        self.assertEqual(props["ToolTip"], ["", [], "", ""])
        self.assertEqual(props["IconPixmap"], [])
        self.assertEqual(props["IconName"], "com.tallowick.desktop")  # the application's icon
        self.assertEqual(props["Status"], "Passive")
        self.assertIs(props["ItemIsMenu"], True)  # a click now opens the menu
        names = [name for name, _ in watcher.signals(ITEM)]
        for signal in ("NewTitle", "NewToolTip", "NewIcon", "NewStatus"):
            self.assertEqual(names.count(signal), 1, names)

        # The middle button, then a scroll, which makes the page remove its items.
        watcher.call(service, ITEM_PATH, ITEM, "SecondaryActivate", "(ii)", 0, 0)
        self.assertEqual(app.wait_report("clicked")["button"], "middle")
        watcher.call(service, ITEM_PATH, ITEM, "Scroll", "(is)", -120, "horizontal")
        self.assertEqual(app.wait_report("scrolled"), {
            "id": "ticker", "rid": rid, "delta": -120, "orientation": "horizontal"})
        watcher.wait_event("unregistered", service=service)
        # The page closes its second icon at once: it comes and goes.
        second = watcher.wait_event("registered")["service"]
        self.assertNotEqual(second, service)
        removed = app.wait_report("removed")
        watcher.wait_event("unregistered", service=second)
        self.assertEqual(removed["removed"], {"ok": True, "value": None})
        self.assertIsNone(removed["afterRemove"])
        self.assertEqual(removed["setAfterRemove"],
                         {"ok": False, "error": f"there is no resource with the identifier {rid}"})
        self.assertEqual(removed["removeAgain"],
                         {"ok": False, "error": 'there is no tray icon with the id "ticker"'})
        self.assertEqual(removed["closed"], {"ok": True, "value": None})
        self.assertIsNone(removed["secondAfterClose"])


NO_WATCHER_PAGE = html("""
ShellBridge.call('plugin:tray|new', {id: 'ticker', title: 'BTC'}).then(
  (rid) => report('new', {ok: true, rid}),
  (error) => report('new', {ok: false, error: String(error)}))
  .then(() => ShellBridge.call('plugin:tray|get_by_id', {id: 'ticker'}))
  .then((rid) => report('after', rid));
""")


class WithoutAStatusBar(unittest.TestCase):
    def test_new_fails_clearly(self):
        with App({"/": NO_WATCHER_PAGE}, bus=True) as app:
            self.assertEqual(app.wait_report("new"), {
                "ok": False,
                "error": "no status bar is running to show tray icons (nothing owns "
                         "org.kde.StatusNotifierWatcher on the session bus)"})
            # Nothing is left behind: the id is free again.
            self.assertIsNone(app.wait_report("after"))


if __name__ == "__main__":
    unittest.main()
