"""The menu bar and the About dialog, in the real window: the menus and shortcuts as
shown, editing commands on the page from keys and from the menu, closing and quitting,
keys the page keeps for itself, and an About dialog with only the name and version as text
and the application's icon as its logo.

Menus are read and clicked through the accessible tree GTK publishes (accessibility.py);
keys and clicks are real input on the display (harness.py); the clipboard is read back as
another program reads it."""

from __future__ import annotations

import contextlib
import re
import subprocess
import typing
import unittest
from pathlib import Path

from accessibility import Accessible, AccessibilityBus
from harness import (DEFAULT_TIMEOUT, App, HarnessError, Session, html, wait_until,
                     wait_until_steady)

QUOTE = "Order 42 filled at 101.5"
FIELD = "limit 100"

# With ?mode=field the field has the focus (caret after "lim"); otherwise the quote is
# selected. Reports every keydown, consuming Ctrl with each key named by ?consume=, and
# every change of the field's value, selection and focus.
EDITING_PAGE = html(
    """
    const query = new URLSearchParams(location.search);
    const consumed = new Set(query.getAll('consume'));
    const field = document.getElementById('field');
    addEventListener('keydown', event => {
      const consume = event.ctrlKey && consumed.has(event.key);
      if (consume) event.preventDefault();
      report('key', {key: event.key, ctrl: event.ctrlKey, consumed: consume});
    });
    let last = '';
    setInterval(() => {
      const state = {value: field.value, start: field.selectionStart, end: field.selectionEnd,
                     focused: document.activeElement === field};
      if (JSON.stringify(state) !== last) { last = JSON.stringify(state); report('field', state); }
    }, 20);
    if (query.get('mode') === 'field') {
      field.focus();
      field.setSelectionRange(3, 3);
    } else {
      getSelection().selectAllChildren(document.getElementById('quote'));
    }
    report('ready', getSelection().toString());
    """,
    body=f"<p id='quote'>{QUOTE}</p><input id='field' value='{FIELD}'>")


def editing_pages(query: str = "") -> dict[str, str]:
    """The trading site: EDITING_PAGE, reached with `query` when there is one."""
    if not query:
        return {"/": EDITING_PAGE}
    return {"/": html(f"location.replace('/edit?{query}')"), "/edit": EDITING_PAGE}


# The menus as shown, top to bottom: "---" is a separator, the shortcut in brackets.
EXPECTED_MENUS = {
    "Tallowick": ["About Tallowick", "---", "Hide Tallowick [Ctrl+H]", "---",
                  "Quit Tallowick [Ctrl+Q]"],
    "File": ["Close Window [Ctrl+W]"],
    "Edit": ["Undo [Ctrl+Z]", "Redo [Shift+Ctrl+Z]", "---", "Cut [Ctrl+X]", "Copy [Ctrl+C]",
             "Paste [Ctrl+V]", "Select All [Ctrl+A]"],
    "View": ["Toggle Full Screen [F11]"],
    "Window": ["Minimize [Ctrl+M]", "Zoom", "---", "Close Window [Ctrl+W]"],
}


def clipboard(app: App) -> str | None:
    """The clipboard's text, as another program on the display reads it."""
    return app.display.clipboard()


def wait_clipboard(app: App, expected: str) -> str | None:
    """The clipboard's text once it is `expected`, or as it is when the wait runs out."""
    try:
        wait_until(lambda: clipboard(app) == expected, DEFAULT_TIMEOUT,
                   f"the clipboard to hold {expected!r}")
    except HarnessError:
        pass
    return clipboard(app)


def wait_report_where(app: App, name: str, accept: typing.Callable[[typing.Any], bool]):
    """Takes `name` reports until one is accepted and returns it; fails naming the last."""
    seen = []
    while True:
        try:
            seen.append(app.wait_report(name))
        except HarnessError as error:
            raise HarnessError(f"{error}; '{name}' reports seen: {seen}") from None
        if accept(seen[-1]):
            return seen[-1]


def field_state(value: str, start: int, end: int) -> typing.Callable[[dict], bool]:
    return lambda state: (state["value"], state["start"], state["end"]) == (value, start, end)


# Where an open menu's popover surface is on Wayland, from the top-left corner of the
# menu's title (as drawn by GTK's default theme on sway).
WAYLAND_POPOVER_FROM_TITLE = (-11, 20)


class Menus:
    """The program's menu bar, used as a person uses it: click a title, then an item."""

    def __init__(self, app: App, a11y: AccessibilityBus):
        self.app = app
        self.application = a11y.application(app)

    def window(self, name: str) -> Accessible:
        return wait_until(lambda: self.application.window(name), DEFAULT_TIMEOUT,
                          f"window '{name}'")

    def wait_window_gone(self, name: str) -> None:
        wait_until(lambda: self.application.window(name) is None, DEFAULT_TIMEOUT,
                   f"window '{name}' to close")

    def bar(self) -> Accessible:
        bars = self.window("Tallowick").find_all("menu bar")
        if len(bars) != 1:
            raise HarnessError(f"expected one menu bar, found {len(bars)}")
        return bars[0]

    def titles(self) -> list[str]:
        return [child.name for child in self.bar().children() if child.role == "menu item"]

    def _popover_windows(self) -> list[str]:
        """The program's visible override-redirect X windows: open menus."""
        found = self.app.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                     str(self.app.process.pid), check=False).split()
        return [window for window in found if "Override Redirect State: yes" in
                self.app.display.run("xwininfo", "-id", window, check=False)]

    def _open_menus(self) -> list[Accessible]:
        return [menu for child in self.bar().children() for menu in child.find_all("menu")]

    def open(self, title: str) -> tuple[Accessible, tuple[int, int]]:
        """Clicks the menu's title; gives its open popover menu and the popover's position
        on the screen."""
        item = next((child for child in self.bar().children()
                     if child.role == "menu item" and child.name == title), None)
        if item is None:
            raise HarnessError(f"no menu '{title}' in the menu bar")
        x, y, width, height = item.extents()
        wayland = self.app.display.NAME != "x11"
        if wayland:
            # Just below the title, where the open menu shows its first item.
            window = self.app.geometry()
            below = (window["x"] + x, window["y"] + y + height + 8, width, 20)
            before = self.app.display.pixels(*below)
        self.app.click(x + width // 2, y + height // 2)
        popover = wait_until(lambda: item.find_all("menu"), DEFAULT_TIMEOUT,
                             f"the '{title}' menu to open")[0]
        if wayland:
            # A Wayland compositor lists no popups: the menu is on the screen once what is
            # below its title has changed (GTK publishes the menu before the compositor
            # shows it). GTK has the popover placed at a fixed offset from the menu's
            # title, which the menu itself is reported at.
            wait_until(lambda: self.app.display.pixels(*below) != before, DEFAULT_TIMEOUT,
                       f"the '{title}' menu to be on the screen", interval=0.1)
            # Where the compositor cannot move popups (sway), GTK moves one by mapping it
            # again, and it may do so just after it is first shown: a click then is lost.
            # The menu is taken as placed once what is below its title has held still for
            # 200 ms.
            wait_until_steady(lambda: self.app.display.pixels(*below), DEFAULT_TIMEOUT,
                              f"the '{title}' menu to hold still", readings=3, interval=0.1)
            return popover, (window["x"] + x + WAYLAND_POPOVER_FROM_TITLE[0],
                             window["y"] + y + WAYLAND_POPOVER_FROM_TITLE[1])
        windows = wait_until(self._popover_windows, DEFAULT_TIMEOUT, "the menu's window")
        out = self.app.display.run("xwininfo", "-id", windows[0])
        origin = tuple(int(re.search(rf"Absolute upper-left {axis}:\s+(-?\d+)", out).group(1))
                       for axis in "XY")
        return popover, origin

    def close_menu(self) -> None:
        self.app.key("Escape")
        if self.app.display.NAME == "x11":
            wait_until(lambda: not self._popover_windows(), DEFAULT_TIMEOUT,
                       "the menu to close")
        else:
            wait_until(lambda: not self._open_menus(), DEFAULT_TIMEOUT, "the menu to close")

    def items(self, title: str) -> list[str]:
        """The open menu's entries as shown: "label [shortcut]", "---" for a separator."""
        popover, _ = self.open(title)
        shown = []
        for node, _ in popover.walk():
            if node.role == "separator":
                shown.append("---")
            elif node.role == "menu item":
                labels = [child.name for child in node.children() if child.role == "label"]
                shown.append(labels[0] + "".join(f" [{label}]" for label in labels[1:]))
        self.close_menu()
        return shown

    def choose(self, title: str, item_name: str) -> None:
        popover, (screen_x, screen_y) = self.open(title)
        item = popover.find("menu item", item_name)
        if item is None:
            raise HarnessError(f"no item '{item_name}' in the '{title}' menu")
        # GTK reports what is in a popover relative to the popover's own window, shifted
        # by where the popover menu itself is reported.
        menu_x, menu_y, _, _ = popover.extents()
        x, y, width, height = item.extents()
        self.app.display.click_screen(screen_x + x - menu_x + width // 2,
                                      screen_y + y - menu_y + height // 2)


@contextlib.contextmanager
def menu_app(query: str = "") -> typing.Iterator[tuple[App, Menus]]:
    """The program on EDITING_PAGE (see editing_pages), with an accessibility bus to
    read its menus by."""
    with Session(editing_pages(query), bus=True) as session, \
            AccessibilityBus(session) as a11y, session.launch() as app:
        app.wait_report("ready")
        yield app, Menus(app, a11y)


def wait_keys(app: App, keys: set[str]) -> dict[str, dict]:
    """Takes key reports until each of `keys` has been seen (reports may arrive out of
    order); gives the report of each."""
    seen: dict[str, dict] = {}
    while not keys <= seen.keys():
        try:
            report = app.wait_report("key")
        except HarnessError as error:
            raise HarnessError(f"{error}; keys seen: {sorted(seen)}") from None
        seen[report["key"]] = report
    return seen


class MenuBar(unittest.TestCase):
    def test_menus_items_and_shortcuts_as_shown(self):
        with menu_app() as (_, menus):
            # Help has no items, so it is not shown; Services and Hide Others have no
            # Linux counterpart.
            self.assertEqual(menus.titles(), list(EXPECTED_MENUS))
            for title, expected in EXPECTED_MENUS.items():
                with self.subTest(menu=title):
                    self.assertEqual(menus.items(title), expected)


class Shortcuts(unittest.TestCase):
    def test_ctrl_c_copies_the_selected_text_after_the_page_saw_the_key(self):
        with Session(editing_pages()) as session, session.launch() as app:
            self.assertEqual(app.wait_report("ready"), QUOTE)
            app.key("ctrl+c")
            self.assertEqual(wait_clipboard(app, QUOTE), QUOTE)
            self.assertEqual(wait_keys(app, {"c"})["c"],
                             {"key": "c", "ctrl": True, "consumed": False})

    def test_ctrl_a_selects_all_of_the_focused_field(self):
        with Session(editing_pages("mode=field")) as session, session.launch() as app:
            app.wait_report("ready")
            wait_report_where(app, "field", field_state(FIELD, 3, 3))
            app.key("ctrl+a")
            state = wait_report_where(app, "field", field_state(FIELD, 0, len(FIELD)))
            self.assertTrue(state["focused"])

    def test_ctrl_w_and_ctrl_q_end_with_status_0(self):
        for keys in ("ctrl+w", "ctrl+q"):
            with self.subTest(keys), Session(editing_pages()) as session, \
                    session.launch() as app:
                app.wait_report("ready")
                app.key(keys)
                self.assertEqual(app.wait_exit(), 0, app.stderr)

    def test_keys_the_page_consumes_stay_with_the_page(self):
        with Session(editing_pages("consume=w&consume=q")) as session, \
                session.launch() as app:
            app.wait_report("ready")
            app.key("ctrl+w", "ctrl+q", "x")
            # Key presses are decided in order: once "x" has reached the page, so have the
            # two before it, and neither closed the window nor quit.
            keys = wait_keys(app, {"w", "q", "x"})
            self.assertEqual([keys[key]["consumed"] for key in "wqx"], [True, True, False])
            self.assertTrue(app.running())
            self.assertEqual(session.visible_windows(), [app.window])


class EditMenu(unittest.TestCase):
    def test_copy_copies_the_selected_text(self):
        with menu_app() as (app, menus):
            menus.choose("Edit", "Copy")
            self.assertEqual(wait_clipboard(app, QUOTE), QUOTE)

    def test_items_edit_the_focused_field(self):
        with menu_app("mode=field") as (app, menus):
            wait_report_where(app, "field", field_state(FIELD, 3, 3))
            # Each step starts where the one before ended; the clipboard is checked after.
            steps = [
                ("Select All", field_state(FIELD, 0, len(FIELD)), None),
                ("Cut", field_state("", 0, 0), FIELD),
                ("Paste", field_state(FIELD, len(FIELD), len(FIELD)), FIELD),
                ("Undo", field_state("", 0, 0), FIELD),
                ("Redo", field_state(FIELD, len(FIELD), len(FIELD)), FIELD),
            ]
            for item, expected_field, expected_clipboard in steps:
                with self.subTest(item):
                    menus.choose("Edit", item)
                    wait_report_where(app, "field", expected_field)
                    if expected_clipboard is not None:
                        self.assertEqual(clipboard(app), expected_clipboard)


class ClosingFromTheMenu(unittest.TestCase):
    def test_close_window_and_quit_end_with_status_0(self):
        for title, item in [("File", "Close Window"), ("Window", "Close Window"),
                            ("Tallowick", "Quit Tallowick")]:
            with self.subTest(f"{title} > {item}"), menu_app() as (app, menus):
                menus.choose(title, item)
                self.assertEqual(app.wait_exit(), 0, app.stderr)


LOGO_SIZE = 128
LOGO_ICON = Path(__file__).resolve().parents[2] / "icons" / "128x128.png"


def icon_pixels(path: Path, size: int) -> list[list[tuple[int, int, int, int]]]:
    """A square PNG's pixels as rows of (red, green, blue, alpha), decoded by ImageMagick."""
    raw = subprocess.run(["convert", str(path), "-depth", "8", "rgba:-"], capture_output=True,
                         check=True, timeout=DEFAULT_TIMEOUT).stdout
    if len(raw) != size * size * 4:
        raise HarnessError(f"{path} is not {size}x{size}")
    return [[tuple(raw[(row * size + col) * 4:(row * size + col) * 4 + 4])
             for col in range(size)] for row in range(size)]


class AboutDialog(unittest.TestCase):
    def open_about(self, app: App, menus: Menus) -> tuple[Accessible, str]:
        """Opens About from the menu; gives the dialog and its window. On X11 it is moved
        off the menu bar (with no window manager it opens over the main window's corner);
        the compositor centres it."""
        menus.choose("Tallowick", "About Tallowick")
        about = menus.window("About Tallowick")
        windows = wait_until(lambda: app.display.windows_named("About Tallowick"),
                             DEFAULT_TIMEOUT, "the About dialog's window")
        self.assertEqual(len(windows), 1)
        if app.display.NAME == "x11":
            app.display.run("xdotool", "windowmove", "--sync", windows[0], "600", "300")
        return about, windows[0]

    def test_about_shows_the_icon_the_name_and_the_version_and_nothing_else(self):
        with menu_app() as (app, menus):
            about, window = self.open_about(app, menus)
            nodes = [node for node, _ in about.walk()]
            self.assertEqual([n.name for n in nodes if n.role == "label"], ["Tallowick", "0.1.0"])
            # No credits, licence or website: no button but the dialog's own Close, no
            # link, and the dialog's hidden pages hold no text.
            self.assertEqual([n.name for n in nodes if n.role in ("button", "toggle button")],
                             ["Close"])
            self.assertEqual([n for n in nodes if n.role == "link"], [])
            self.assertEqual({n.text() for n in nodes if n.role == "text box"}, {""})

            # The logo is the application's icon, at the 128-pixel size of the icon
            # theme: every opaque pixel of that picture is on the screen as it is (the
            # theme draws a faint shadow around the edge, so the edge differs). GTK places
            # widgets relative to the window inside its frame, which the X window includes.
            geometry = app.display.geometry(window)
            left, top, width, height = (geometry[key] for key in ("x", "y", "width", "height"))
            _, _, inner_width, inner_height = about.extents()
            images = [n for n in nodes if n.role == "image"]
            self.assertEqual(len(images), 1)
            x, y, logo_width, logo_height = images[0].extents()
            self.assertGreaterEqual((logo_width, logo_height), (LOGO_SIZE, LOGO_SIZE))
            logo = app.display.pixels(
                left + (width - inner_width) // 2 + x + (logo_width - LOGO_SIZE) // 2,
                top + (height - inner_height) // 2 + y + (logo_height - LOGO_SIZE) // 2,
                LOGO_SIZE, LOGO_SIZE)
            opaque = [(shown, rgba[:3])
                      for shown_row, icon_row in zip(logo, icon_pixels(LOGO_ICON, LOGO_SIZE))
                      for shown, rgba in zip(shown_row, icon_row) if rgba[3] == 255]
            self.assertGreater(len(opaque), LOGO_SIZE * LOGO_SIZE // 2)
            differing = sum(1 for shown, drawn in opaque
                            if max(abs(a - b) for a, b in zip(shown, drawn)) > 2)
            self.assertEqual(differing, 0, "opaque pixels of the icon not shown as the logo")

            # It belongs to the main window (which sway's tree does not show), and to the
            # application: docks group it with the main window by the application's
            # identifier (X11's _GTK_APPLICATION_ID, Wayland's app id).
            if app.display.NAME == "x11":
                transient = app.display.run("xprop", "-id", window, "WM_TRANSIENT_FOR")
                self.assertEqual(int(transient.rsplit("#", 1)[1].strip(), 16), int(app.window))
            for shown in (window, app.window):
                self.assertEqual(app.display.app_id(shown), "com.tallowick.desktop")

    def test_about_is_one_dialog_and_ctrl_w_closes_it_alone(self):
        with menu_app() as (app, menus):
            self.open_about(app, menus)
            _, window = self.open_about(app, menus)
            self.assertEqual([child.name for child in menus.application.children()
                              if child.name == "About Tallowick"], ["About Tallowick"])
            if app.display.NAME != "x11":
                # sway leaves the dialog shown again beneath the main window, whose menu
                # was just clicked, and the keyboard with it: bring the dialog forward,
                # as the user would.
                app.display.focus(window)
            app.key("ctrl+w")
            menus.wait_window_gone("About Tallowick")
            self.assertTrue(app.running())
            self.assertEqual(app.session.visible_windows(), [app.window])
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)

    def test_closing_the_main_window_with_about_open_exits_0(self):
        with menu_app() as (app, menus):
            self.open_about(app, menus)
            app.request_close()
            self.assertEqual(app.wait_exit(), 0, app.stderr)


if __name__ == "__main__":
    unittest.main()
