"""The main window: title, a 1200 x 800 content area below a plain title bar, a web view
that fills it at every size and has the keyboard from the start, and navigation inside
the trading site."""

import time
import unittest

from harness import (App, HarnessError, Session, html, wait_until, wait_until_steady,
                     wayland_only)

# GTK's menu bar between the title bar and the page, in pixels, under Xvfb.
MENU_BAR_HEIGHT = 24

# A page of one flat colour that reports its size at load and on every resize.
PAGE_COLOUR = (255, 0, 255)
SIZED_PAGE = html(
    """
    const size = () => ({width: innerWidth, height: innerHeight});
    requestAnimationFrame(() => requestAnimationFrame(() => report('painted', size())));
    addEventListener('resize', () => report('resized', size()));
    addEventListener('keydown', event => report('key', {key: event.key, focus: document.hasFocus()}));
    """,
    head="<style>html, body { margin: 0; height: 100%; background: rgb(255, 0, 255); }</style>")


def settled_column(app, window):
    """The pixels down the middle of the window, once the page is on screen: it gets
    there a few frames after it reports, so wait until two captures agree and show it."""
    return wait_until_steady(
        lambda: [row[0] for row in app.display.pixels(
            window["x"] + window["width"] // 2, window["y"], 1, window["height"])],
        10.0, "the page to reach the screen", interval=0.1,
        shows=lambda column: PAGE_COLOUR in column)


def last_size_within(app, expected, timeout=10.0):
    """Takes "resized" reports until one equals `expected` or `timeout` runs out (a
    resize may pass through intermediate layouts); returns the last one seen."""
    deadline = time.monotonic() + timeout
    seen = None
    while seen != expected and time.monotonic() < deadline:
        try:
            seen = app.wait_report("resized", max(0.1, deadline - time.monotonic()))
        except HarnessError:
            break
    return seen


class ContentArea(unittest.TestCase):
    def test_title_and_1200_by_800_content_below_the_title_bar(self):
        with App(pages={"/": SIZED_PAGE}) as app:
            self.assertEqual(app.wait_report("painted"), {"width": 1200, "height": 800})
            self.assertEqual(app.title(), "Tallowick")

            # Down the middle of the window: title bar first, then exactly 800 rows of
            # page, never page under the title bar.
            window = app.geometry()
            column = settled_column(app, window)
            page_rows = [y for y, pixel in enumerate(column) if pixel == PAGE_COLOUR]
            self.assertEqual(len(page_rows), 800)
            self.assertEqual(page_rows[-1] - page_rows[0], 799)  # one unbroken run
            # Above the page: the title bar, then the menu bar.
            title_bar_height = page_rows[0] - MENU_BAR_HEIGHT
            self.assertGreaterEqual(title_bar_height, 30)

            # The title bar draws no title text and no gradient: from its left edge to
            # just before the window buttons it is one colour.
            strip = app.display.pixels(window["x"] + 10, window["y"] + 8,
                                       window["width"] - 130, title_bar_height - 16)
            colours = {pixel for row in strip for pixel in row}
            self.assertEqual(len(colours), 1, f"title bar shows {len(colours)} colours")
            self.assertNotIn(PAGE_COLOUR, colours)

    def test_web_view_fills_the_content_area_at_every_size(self):
        with App(pages={"/": SIZED_PAGE}) as app:
            start = app.wait_report("painted")
            window = app.geometry()
            # What the window adds around the page: border and title bar.
            extra_width = window["width"] - start["width"]
            extra_height = window["height"] - start["height"]
            # The start size is no minimum: a window manager may make the window smaller
            # (where the display reports the minimum; elsewhere the smaller sizes below
            # show it).
            if app.display.reports_minimum_size:
                wait_until(lambda: (size := app.minimum_size()) and size[0] < 700
                           and size[1] < 500, 10.0, "the start size to stop being the minimum")
            # Smaller than at start, then larger.
            for width, height in [(900, 600), (700, 500), (1500, 1000)]:
                with self.subTest(size=(width, height)):
                    app.resize(width, height)
                    expected = {"width": width - extra_width, "height": height - extra_height}
                    self.assertEqual(last_size_within(app, expected), expected)
                    window = app.geometry()
                    self.assertEqual((window["width"], window["height"]), (width, height))


class Keyboard(unittest.TestCase):
    def test_typing_reaches_the_page_without_a_click(self):
        with App(pages={"/": SIZED_PAGE}) as app:
            app.wait_report("painted")
            # Keep the pointer off the window, so only keyboard focus can route the key.
            window = app.geometry()
            app.display.move_pointer(window["x"] + window["width"] + 50,
                                     window["y"] + window["height"] + 50)
            app.type("k")
            self.assertEqual(app.wait_report("key"), {"key": "k", "focus": True})


class Navigation(unittest.TestCase):
    def test_links_inside_the_trading_site_load_in_the_window(self):
        pages = {
            "/": html("document.getElementById('next').click()",
                      body="<a id='next' href='/next?from=start#top'>next</a>"),
            "/next": html("report('arrived', location.href)"),
        }
        with App(pages=pages) as app:
            self.assertEqual(app.wait_report("arrived"), app.origin + "/next?from=start#top")
            self.assertEqual(app.opener.calls(), [])


if __name__ == "__main__":
    unittest.main()


# Reports the shell's scale and sizes with the page's own size in CSS pixels (the
# toolkit's logical pixels), each time the scale changes.
SCALE_PAGE = html("""
    const call = (command) => window.ShellBridge.call(command);
    let last = null;
    (async function poll() {
      const [scale, inner, monitors] = await Promise.all([
        call('plugin:window|scale_factor'), call('plugin:window|inner_size'),
        call('plugin:window|available_monitors')]);
      if (scale !== last) {
        last = scale;
        report('scale', {scale, inner, monitor: monitors[0],
                         css: {width: innerWidth, height: innerHeight}});
      }
      setTimeout(poll, 100);
    })();
""")


@wayland_only("fractional output scales are a Wayland compositor's (sway's output scale)")
class FractionalScale(unittest.TestCase):
    def test_physical_pixels_follow_the_outputs_true_scale(self):
        with Session(pages={"/": SCALE_PAGE}) as session:
            # GTK draws at 2 for both; the output's mode is 1920 x 1080 throughout.
            session.display.swaymsg("output", "HEADLESS-1", "scale", "1.5")
            with session.launch() as app:
                for scale in (1.5, 1.25):
                    with self.subTest(scale=scale):
                        if scale != 1.5:
                            session.display.swaymsg("output", "HEADLESS-1", "scale", str(scale))
                        report = app.wait_report("scale")
                        self.assertEqual(report["scale"], scale, report)
                        self.assertEqual(report["monitor"]["scaleFactor"], scale)
                        self.assertEqual(report["monitor"]["size"],
                                         {"width": 1920, "height": 1080})
                        # Logical sizes times the true scale, to the pixel.
                        for side in ("width", "height"):
                            self.assertAlmostEqual(report["inner"][side],
                                                   report["css"][side] * scale, delta=1)
