"""The menu operations from a trading page in the real window: every menu key answers with
the right shape and bad arguments get clear errors; a page's menu set as the application
menu replaces the visible menu bar, its items show their shortcuts and check marks, and
choosing one (by a click or by its shortcut) tells the page; a change to an item shows in
the bar; the standard menu comes back; and a pop-up menu opens in the window, where a
click on an item tells the page too.

Menus are read and clicked through the accessible tree GTK publishes (see test_menu.py)."""

from __future__ import annotations

import contextlib
import json
import re
import typing
import unittest

from accessibility import AccessibilityBus
from harness import DEFAULT_TIMEOUT, App, HarnessError, Session, html, wait_until
from test_menu import EXPECTED_MENUS, Menus

# Every key with valid arguments: [command, arguments]. "$name" stands for the resource id
# the page got when it made the object called `name` (see SHAPES_SCRIPT).
SHAPE_CALLS = [
    ["new", {"kind": "menu"}],
    ["create_default", {}],
    ["append", {"rid": "$menu", "items": "$item"}],
    ["prepend", {"rid": "$menu", "items": ["$check"]}],
    ["insert", {"rid": "$menu", "items": ["$submenu", "$separator"], "position": 1}],
    ["items", {"rid": "$menu"}],
    ["get", {"rid": "$menu", "id": "check"}],
    ["get", {"rid": "$menu", "id": "nobody"}],
    ["text", {"rid": "$item"}],
    ["set_text", {"rid": "$item", "text": "Sell"}],
    ["is_enabled", {"rid": "$item"}],
    ["set_enabled", {"rid": "$item", "enabled": False}],
    ["is_checked", {"rid": "$check"}],
    ["set_checked", {"rid": "$check", "checked": False}],
    ["set_accelerator", {"rid": "$item", "accelerator": "CommandOrControl+Shift+K"}],
    ["set_accelerator", {"rid": "$item", "accelerator": None}],
    ["set_icon", {"rid": "$icon", "icon": "$image"}],
    ["set_icon", {"rid": "$icon", "icon": None}],
    ["remove", {"rid": "$menu", "item": "$separator"}],
    ["remove_at", {"rid": "$menu", "position": 0}],
    ["set_as_windows_menu_for_nsapp", {"rid": "$submenu"}],
    ["set_as_help_menu_for_nsapp", {"rid": "$submenu"}],
    ["set_as_window_menu", {"rid": "$menu"}],
    ["set_as_app_menu", {"rid": "$menu"}],
    ["popup", {"rid": "$menu", "at": {"x": 40, "y": 120}}],
]

DESCRIPTOR = lambda kind: (lambda v: isinstance(v, dict) and set(v) == {"rid", "id", "kind"}
                           and isinstance(v["rid"], int) and v["kind"] == kind)
SHAPES = {
    "new": DESCRIPTOR("menu"),
    "create_default": DESCRIPTOR("menu"),
    "items": lambda v: [item["id"] for item in v] == ["check", "submenu", "separator", "item"],
    "get": lambda v: v is None or DESCRIPTOR("check")(v),
    "text": lambda v: v == "Buy",
    "is_enabled": lambda v: v is True,
    "is_checked": lambda v: v is True,
    "remove_at": DESCRIPTOR("check"),
}

# [name, command, arguments, the error's start].
BAD_CALLS = [
    ["unknown id", "new", {"kind": "item", "text": "x", "items": [4000000]},
     "there is no resource with the identifier 4000000"],
    ["unknown kind", "new", {"kind": "button"},
     'invalid argument "kind" for menu|new: expected "menu", "submenu"'],
    ["unknown command", "new", {"kind": "predefined", "command": "print"},
     'invalid argument "command" for menu|new: expected "about"'],
    ["bad accelerator", "set_accelerator", {"rid": "$item", "accelerator": "Command+F13"},
     'invalid accelerator "Command+F13": the key "F13" is not one letter or digit'],
    ["unknown modifier", "new", {"kind": "item", "accelerator": "Hyper+K"},
     'invalid accelerator "Hyper+K": unknown modifier "Hyper"'],
    ["an image is not a menu", "items", {"rid": "$image"},
     "the resource $image is an image, not a menu or menu item"],
    ["an item has no items", "append", {"rid": "$item", "items": "$check"},
     'invalid argument "rid" for menu|append: expected a menu or submenu, not an item'],
    ["a menu inside itself", "append", {"rid": "$submenu", "items": "$submenu"},
     "a submenu cannot be put inside itself"],
    ["position past the end", "insert", {"rid": "$menu", "items": "$item", "position": 99},
     "the position 99 is past the end of the menu, which has 0 items"],
    ["remove_at past the end", "remove_at", {"rid": "$menu", "position": 0},
     "there is no item at position 0: the menu has 0 items"],
    ["a separator has no text", "text", {"rid": "$separator"}, "a separator has no text"],
    ["a plain item has no check", "set_checked", {"rid": "$item", "checked": True},
     "an item has no check mark"],
    ["checked not a boolean", "set_checked", {"rid": "$check", "checked": "yes"},
     'invalid argument "checked" for menu|set_checked: expected true or false'],
    ["icon on a plain item", "set_icon", {"rid": "$item", "icon": "$image"},
     'an item has no icon (make an item of kind "icon")'],
    ["a submenu as app menu", "set_as_app_menu", {"rid": "$submenu"},
     'invalid argument "rid" for menu|set_as_app_menu: expected a menu, not a submenu'],
    ["unknown window", "set_as_window_menu", {"rid": "$empty", "label": "side"},
     'there is no window "side"'],
    ["popup of an empty menu", "popup", {"rid": "$empty"},
     "menu|popup: the menu has no items to show"],
    ["closed item", "text", {"rid": "$closed"}, "there is no resource with the identifier $closed"],
]

SHAPES_SCRIPT = """
const SHAPE_CALLS = %(shape_calls)s;
const BAD_CALLS = %(bad_calls)s;
const call = (op, args) => ShellBridge.call('plugin:menu|' + op, args);
const outcome = (promise) => promise.then((value) => ({ok: true, value}),
                                          (error) => ({ok: false, error: String(error)}));
(async () => {
  const made = {};
  const make = async (name, args) => { made[name] = (await call('new', args)).rid; };
  const fill = (value) => typeof value === 'string' && value.startsWith('$') ? made[value.slice(1)]
      : Array.isArray(value) ? value.map(fill)
      : value && typeof value === 'object'
          ? Object.fromEntries(Object.entries(value).map(([k, v]) => [k, fill(v)])) : value;
  const fresh = async () => {
    await make('menu', {kind: 'menu'});
    await make('empty', {kind: 'menu'});
    await make('item', {kind: 'item', id: 'item', text: 'Buy'});
    await make('check', {kind: 'check', id: 'check', text: 'Alerts', checked: true});
    await make('submenu', {kind: 'submenu', id: 'submenu', text: 'More'});
    await make('separator', {kind: 'separator', id: 'separator'});
    await make('icon', {kind: 'icon', id: 'icon', text: 'Chart'});
    await make('closed', {kind: 'item', text: 'Gone'});
    await ShellBridge.call('plugin:resources|close', {rid: made.closed});
    made.image = await ShellBridge.call('plugin:image|new',
                                        {rgba: [255, 0, 0, 255], width: 1, height: 1});
  };
  await fresh();
  const r = {answers: [], errors: {}, ids: {}};
  for (const [op, args] of SHAPE_CALLS) r.answers.push({op, args, ...await outcome(call(op, fill(args)))});
  await fresh();
  for (const [name, op, args] of BAD_CALLS) r.errors[name] = await outcome(call(op, fill(args)));
  r.ids = made;
  report('results', r);
})().catch((error) => report('results', {failed: String(error)}));
"""


class EveryMenuKey(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        page = html(SHAPES_SCRIPT % {"shape_calls": json.dumps(SHAPE_CALLS),
                                     "bad_calls": json.dumps([c[:3] for c in BAD_CALLS])})
        with App({"/": page}) as app:
            cls.results = app.wait_report("results")

    def test_every_key_answers_with_its_shape(self):
        self.assertNotIn("failed", self.results, self.results)
        answered = {entry["op"] for entry in self.results["answers"]}
        self.assertEqual(len(answered), 22, answered)
        for entry in self.results["answers"]:
            with self.subTest(op=entry["op"], args=entry["args"]):
                self.assertTrue(entry["ok"], entry)
                shape = SHAPES.get(entry["op"], lambda v: v is None)
                self.assertTrue(shape(entry["value"]), entry)

    def test_bad_arguments_get_clear_errors(self):
        ids = self.results["ids"]
        for name, _, _, error in BAD_CALLS:
            with self.subTest(name=name):
                for key, rid in ids.items():
                    error = error.replace("$" + key, str(rid))
                got = self.results["errors"][name]
                self.assertFalse(got["ok"], got)
                self.assertTrue(got["error"].startswith(error), (got, error))


# A menu bar of two submenus; each step waits for the event or key that starts it and
# reports what it saw.
BAR_SCRIPT = """
const call = (op, args) => ShellBridge.call('plugin:menu|' + op, args);
const make = async (args) => (await call('new', args)).rid;
const state = {};
(async () => {
  const handler = ShellBridge.registerCallback(async ({payload}) => {
    const checked = await call('is_checked', {rid: state.alerts});
    report('activated', {id: payload.id, alertsChecked: checked});
  });
  await ShellBridge.call('plugin:event|listen', {event: 'menu-item-activated', handler});
  state.buy = await make({kind: 'item', id: 'buy', text: 'Buy', accelerator: 'Command+B'});
  state.alerts = await make({kind: 'check', id: 'alerts', text: 'Price alerts', checked: true});
  const gone = await make({kind: 'item', id: 'off', text: 'Disabled', enabled: false});
  const orders = await make({kind: 'submenu', id: 'orders', text: 'Orders', items: [
      state.buy, state.alerts, await make({kind: 'separator'}),
      await make({kind: 'predefined', command: 'copy'}), gone]});
  // The same item in a second submenu.
  const again = await make({kind: 'submenu', text: 'Again', items: [state.buy]});
  state.menu = await make({kind: 'menu', items: [orders, again]});
  await call('set_as_app_menu', {rid: state.menu});
  addEventListener('keydown', async (event) => {
    if (event.key === 'r') {
      await call('set_text', {rid: state.buy, text: 'Buy more'});
      report('step', 'renamed');
    } else if (event.key === 'd') {
      await call('set_as_app_menu', {rid: (await call('create_default')).rid});
      report('step', 'default');
    } else if (event.key === 'p') {
      await call('popup', {rid: state.menu, at: {x: 300, y: 300}});
      report('step', 'popup');
    }
  });
  report('ready', true);
})().catch((error) => report('ready', String(error)));
"""


def shown_items(menu) -> list[str]:
    """A menu's entries as shown: "label [shortcut]", "[x] label" for a checked item,
    "---" for a separator."""
    shown = []
    for node, _ in menu.walk():
        if node.role == "separator":
            shown.append("---")
        elif node.role in ("menu item", "check menu item"):
            labels = [child.name for child in node.children() if child.role == "label"]
            if labels:
                shown.append(("[x] " if node.checked() else "") + labels[0] +
                             "".join(f" [{label}]" for label in labels[1:]))
    return shown


def menu_items(menus: Menus, title: str) -> list[str]:
    popover, _ = menus.open(title)
    shown = shown_items(popover)
    menus.close_menu()
    return shown


def page_key(app: App, key: str) -> None:
    """A key for the page: a click in the page first gives it the focus back from the menu
    bar."""
    app.click(600, 500)
    app.key(key)


@contextlib.contextmanager
def page_menu_app() -> typing.Iterator[tuple[App, Menus]]:
    with Session({"/": html(BAR_SCRIPT)}, bus=True) as session, \
            AccessibilityBus(session) as a11y, session.launch() as app:
        assert app.wait_report("ready") is True
        yield app, Menus(app, a11y)


class PageMenuAsTheMenuBar(unittest.TestCase):
    def test_replaces_the_bar_and_tells_the_page_what_was_chosen(self):
        with page_menu_app() as (app, menus):
            wait_until(lambda: menus.titles() == ["Orders", "Again"], DEFAULT_TIMEOUT,
                       "the page's menu bar")
            self.assertEqual(menu_items(menus, "Orders"),
                             ["Buy [Ctrl+B]", "[x] Price alerts", "---", "Copy [Ctrl+C]",
                              "Disabled"])

            menus.choose("Orders", "Buy")
            self.assertEqual(app.wait_report("activated"), {"id": "buy", "alertsChecked": True})
            # A check item turns over, then the page hears of it; the bar shows it.
            menus.choose("Orders", "Price alerts")
            self.assertEqual(app.wait_report("activated"),
                             {"id": "alerts", "alertsChecked": False})
            self.assertEqual(menu_items(menus, "Orders")[1], "Price alerts")
            # The shortcut, while the page has the focus.
            page_key(app, "ctrl+b")
            self.assertEqual(app.wait_report("activated"), {"id": "buy", "alertsChecked": False})
            # A disabled item cannot be chosen.
            menus.choose("Orders", "Disabled")
            menus.close_menu()

            # A change to the item shows in both submenus it is in.
            page_key(app, "r")
            self.assertEqual(app.wait_report("step"), "renamed")
            for title in ("Orders", "Again"):
                with self.subTest(title):
                    self.assertIn("Buy more [Ctrl+B]", menu_items(menus, title))
            # Nothing else was chosen: the disabled item told the page nothing.
            self.assertEqual(len(app.server.reports("activated")), 3)

            # The standard menu comes back, and with it the standard shortcuts.
            page_key(app, "d")
            self.assertEqual(app.wait_report("step"), "default")
            wait_until(lambda: menus.titles() == list(EXPECTED_MENUS), DEFAULT_TIMEOUT,
                       "the standard menu bar")
            for title, expected in EXPECTED_MENUS.items():
                with self.subTest(title):
                    self.assertEqual(menus.items(title), expected)
            page_key(app, "ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)

    def test_popup_opens_the_menu_where_asked_and_a_click_tells_the_page(self):
        with page_menu_app() as (app, menus):
            page_key(app, "p")
            self.assertEqual(app.wait_report("step"), "popup")
            windows = wait_until(menus._popover_windows, DEFAULT_TIMEOUT, "the pop-up menu")
            self.assertEqual(len(windows), 1)
            # Where the page asked: 300 x 300 pixels into the window's frame (the X window
            # adds an invisible border around it, as test_operations describes).
            frame = app.geometry()
            shown = app.display.run("xwininfo", "-id", windows[0])
            x, y = (int(re.search(rf"Absolute upper-left {axis}:\s+(-?\d+)", shown).group(1))
                    for axis in "XY")
            self.assertLess(abs(x - (frame["x"] + 300)), 80, (x, frame))
            self.assertLess(abs(y - (frame["y"] + 300)), 80, (y, frame))

            window = menus.window("Tallowick")
            popup = next(node for node, ancestors in window.walk() if node.role == "menu" and
                         all(a.role != "menu bar" for a in ancestors))
            self.assertEqual(shown_items(popup)[:2], ["Orders", "Again"])
            # Into Orders, then Buy: GTK slides the submenu into the same pop-up.
            self.click_in(app, popup, (x, y), "Orders")
            wait_until(lambda: any(node.name == "Buy" and node.extents()[2] > 0
                                   for node in popup.find_all("menu item")),
                       DEFAULT_TIMEOUT, "the Orders submenu")
            self.click_in(app, popup, (x, y), "Buy")
            self.assertEqual(app.wait_report("activated"), {"id": "buy", "alertsChecked": True})
            wait_until(lambda: not menus._popover_windows(), DEFAULT_TIMEOUT, "the pop-up to close")

    @staticmethod
    def click_in(app: App, popup, origin: tuple[int, int], name: str) -> None:
        """Clicks the item `name` of an open pop-up whose X window is at `origin` (GTK reports
        positions inside a popover as test_menu.Menus.choose describes)."""
        item = next(node for node, _ in popup.walk()
                    if node.role in ("menu item", "check menu item") and
                    [c.name for c in node.children() if c.role == "label"][:1] == [name] and
                    node.extents()[2] > 0)
        menu_x, menu_y, _, _ = popup.extents()
        x, y, width, height = item.extents()
        app.display.run("xdotool", "mousemove", str(origin[0] + x - menu_x + width // 2),
                        str(origin[1] + y - menu_y + height // 2), "click", "1")


if __name__ == "__main__":
    unittest.main()
