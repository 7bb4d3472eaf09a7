"""The newcomers' demo (scripts/demo.sh) works with the real program: its stand-in site
and driver (tools/demo/) run against the test build, whose trading origin and trusted
certificate are the ones the demo's server is given here. Without a display the driver
saves a screenshot once the page has the shell's answers and has painted a window event,
then quits the program, which ends with status 0."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from harness import SETTINGS, UNTIL, App, Page

SOURCE = Path(__file__).resolve().parents[2]
SITE = SOURCE / "tools/demo/site"
DEMO_TIMEOUT = 180  # seconds: a bound on the whole run, never a pause

# Added to the demo page: how the page looks once the shell's answers are shown, and again
# after every change of the window's width (the demo's own script defines report()).
PROBE = "<script>" + UNTIL + """
    const identifier = document.getElementById('app-identifier');
    function looks() {
      const range = document.createRange();
      range.selectNodeContents(identifier);
      const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
      report('looks', {identifier: identifier.textContent, lines: lines.size,
                       theme: document.getElementById('window-theme').textContent,
                       background: getComputedStyle(document.body).backgroundColor,
                       width: innerWidth});
    }
    until(() => identifier.textContent !== '…' &&
                document.getElementById('window-theme').textContent !== '…', 'the answers')
      .then(() => {
        looks();
        addEventListener('resize', () => requestAnimationFrame(looks));
      });
</script>"""


def demo_pages() -> dict:
    page = (SITE / "index.html").read_text("utf-8")
    return {"/": page.replace("</body>", PROBE + "</body>"),
            "/demo.css": Page((SITE / "demo.css").read_text("utf-8"), "text/css"),
            "/demo.js": Page((SITE / "demo.js").read_text("utf-8"), "text/javascript")}


def luminance(css_colour: str) -> float:
    red, green, blue = (int(part) for part in
                        css_colour.removeprefix("rgb(").removesuffix(")").split(",")[:3])
    return (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255


class Demo(unittest.TestCase):
    def test_the_demo_page_runs_in_the_program_and_is_photographed(self):
        with tempfile.TemporaryDirectory(prefix="tallowick-demo-") as folder:
            picture = Path(folder) / "demo.png"
            environment = {name: value for name, value in os.environ.items()
                           if name not in ("DISPLAY", "WAYLAND_DISPLAY",
                                           "DBUS_SESSION_BUS_ADDRESS")}
            run = subprocess.run(
                [sys.executable, str(SOURCE / "tools/demo/run_demo.py"),
                 "--program", SETTINGS["builds"]["app"],
                 "--tls", str(Path(SETTINGS["certificate"]).parent),
                 "--port", str(SETTINGS["port"]), "--state", str(Path(folder) / "state"),
                 "--screenshot", str(picture)],
                capture_output=True, text=True, timeout=DEMO_TIMEOUT, env=environment)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("the page ran in Tallowick", run.stdout)
            self.assertIn(f"screenshot saved to {picture}", run.stdout)
            size = subprocess.run(["identify", "-format", "%w %h", str(picture)],
                                  capture_output=True, text=True, check=True).stdout.split()
            self.assertGreater(int(size[0]), 600)
            self.assertGreater(int(size[1]), 400)
            # The demo kept its website data in its own folder.
            self.assertTrue((Path(folder) / "state/data").is_dir())


class DemoPage(unittest.TestCase):
    def test_identifier_stays_one_word_and_the_page_follows_the_theme(self):
        # The width the demo photographs the window at, and a narrower one.
        for theme, env, width in [("light", {}, 1100), ("light", {}, 760),
                                  ("dark", {"GTK_THEME": "Adwaita:dark"}, 1100)]:
            with self.subTest(theme=theme, width=width), \
                    App(pages=demo_pages(), env=env) as app:
                app.wait_report("looks")
                app.resize(width, 720)
                # The page's first look at the new width (the window's frame is part of
                # the width asked for, so the page gets a little less).
                looks = app.wait_report("looks")
                while looks["width"] > width:
                    looks = app.wait_report("looks")
                self.assertEqual(looks["identifier"], "com.tallowick.desktop")
                self.assertEqual(looks["lines"], 1, looks)
                self.assertEqual(looks["theme"], theme)
                if theme == "light":
                    self.assertGreater(luminance(looks["background"]), 0.8, looks)
                else:
                    self.assertLess(luminance(looks["background"]), 0.2, looks)


if __name__ == "__main__":
    unittest.main()
