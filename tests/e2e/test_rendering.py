"""The rendering path: on a machine whose GL is software (the test display's llvmpipe) or
missing, GTK draws the window with its cairo renderer and the engine composites nothing
with GL; on hardware GL both keep their defaults. Test builds write what the toolkit and
the engine really use to standard error once the web view is mapped; a test build takes
TALLOWICK_TEST_GL_RENDERER as the name the display's GL gives itself, to stand for a
machine with a GPU."""

import re
import time
import unittest

from harness import DEFAULT_TIMEOUT, App, html, wait_until, wait_until_steady

REPORT = re.compile(r'^tallowick-test rendering: toolkit=(\S+) engine=(\S+) gl="([^"]*)"',
                    re.MULTILINE)
HARDWARE_GL = {"TALLOWICK_TEST_GL_RENDERER": "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}

PAGE_COLOUR = (0, 128, 96)
FLAT_PAGE = html(
    "requestAnimationFrame(() => requestAnimationFrame(() => report('painted')));",
    head="<style>html, body { margin: 0; height: 100%; background: rgb(0, 128, 96); }</style>")


def rendering_of(app) -> tuple[str, str, str]:
    """(toolkit renderer, engine policy, GL found) from the test build's report."""
    match = wait_until(lambda: REPORT.search(app.stderr), DEFAULT_TIMEOUT,
                       "the rendering report on standard error")
    return match.group(1), match.group(2), match.group(3)


def capture(app, x: int, y: int, width: int, height: int) -> bytes:
    """The screen's pixels in a rectangle, as RGB bytes."""
    return app.display.capture(x, y, width, height)


def settled_capture(app, box: tuple[int, int, int, int],
                    colours: set[tuple[int, int, int]]) -> bytes:
    """A capture of `box` once it shows each of `colours` (the page has reached the screen)
    and two captures in a row agree (it stays)."""
    return wait_until_steady(
        lambda: capture(app, *box), 15.0, "the page to settle on screen", interval=0.2,
        shows=lambda pixels: colours <= set(zip(pixels[0::3], pixels[1::3], pixels[2::3])))


class Path(unittest.TestCase):
    def test_each_machine_gets_its_path_and_the_page_is_drawn(self):
        rows = [
            # name, environment, toolkit renderer, engine policy, what the probe found
            ("software GL", {}, "GskCairoRenderer", "never", "software GL (llvmpipe"),
            ("no GL", {"GDK_DEBUG": "gl-disable"}, "GskCairoRenderer", "never", "no GL"),
            ("hardware GL", HARDWARE_GL, "GskGLRenderer", "always", "hardware GL (Mesa Intel"),
            # A renderer the user chose is kept; the engine still draws on the CPU.
            ("user's renderer", {"GSK_RENDERER": "gl"}, "GskGLRenderer", "never",
             "software GL (llvmpipe"),
        ]
        for name, env, toolkit, engine, gl in rows:
            with self.subTest(name), App(pages={"/": FLAT_PAGE}, env=env) as app:
                app.wait_report("painted")
                found = rendering_of(app)
                self.assertEqual(found[:2], (toolkit, engine), found)
                self.assertTrue(found[2].startswith(gl), found)
                window = app.geometry()
                middle = (window["x"] + window["width"] // 2, window["y"] + window["height"] // 2)
                wait_until(lambda: tuple(capture(app, *middle, 1, 1)) == PAGE_COLOUR, 10.0,
                           "the page on screen")


# Text, a canvas candlestick chart, 2D transforms, opacity, shadows and blur above the
# line at y = 600; below it, animations (a CSS one and one driven by requestAnimationFrame).
VISUAL_PAGE = html(
    """
    const canvas = document.getElementById('chart');
    const g = canvas.getContext('2d');
    g.fillStyle = '#101820'; g.fillRect(0, 0, canvas.width, canvas.height);
    let price = 100, seed = 7;
    const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
    for (let i = 0; i < 48; i++) {
      const open = price, close = price + (random() - 0.5) * 8;
      const high = Math.max(open, close) + random() * 3, low = Math.min(open, close) - random() * 3;
      const y = v => 260 - (v - 70) * 4, x = 10 + i * 10;
      g.strokeStyle = g.fillStyle = close >= open ? '#26a69a' : '#ef5350';
      g.beginPath(); g.moveTo(x + 3, y(high)); g.lineTo(x + 3, y(low)); g.stroke();
      g.fillRect(x, y(Math.max(open, close)), 7, Math.max(1, Math.abs(close - open) * 4));
      price = close;
    }
    g.fillStyle = '#e0e0e0'; g.font = '14px sans-serif'; g.fillText('XAU/USD 1m', 12, 20);
    let frames = 0;
    const spinner = document.getElementById('spinner');
    const started = performance.now();
    function frame(now) {
      frames++;
      spinner.style.transform = `rotate(${(now - started) / 4}deg)`;
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
    requestAnimationFrame(() => requestAnimationFrame(() => report('painted')));
    let counted = 0;
    setInterval(() => { report('frames', frames - counted); counted = frames; }, 500);
    """,
    body="""
    <h1>Order book</h1>
    <p class="shadowed">Bid 1,234.50 &middot; Ask 1,234.75 &middot; Spread 0.25</p>
    <canvas id="chart" width="500" height="270"></canvas>
    <div class="card rotated">rotated, shadowed</div>
    <div class="card faded">half opaque</div>
    <div class="card blurred">blurred</div>
    <div id="slider"></div><div id="spinner"></div>
    """,
    head="""<style>
    html, body { margin: 0; background: #f4f4f0; font: 16px sans-serif; color: #202020; }
    h1 { position: absolute; left: 20px; top: 10px; margin: 0; }
    .shadowed { position: absolute; left: 20px; top: 60px; margin: 0;
                text-shadow: 2px 2px 3px rgba(0, 0, 0, 0.5); }
    #chart { position: absolute; left: 20px; top: 110px; }
    .card { position: absolute; width: 180px; height: 90px; padding: 10px;
            background: #3060c0; color: white; border-radius: 8px; }
    .rotated { left: 600px; top: 130px; transform: rotate(12deg) scale(1.1);
               box-shadow: 6px 6px 12px rgba(0, 0, 0, 0.6); }
    .faded { left: 860px; top: 130px; opacity: 0.5; }
    .blurred { left: 700px; top: 330px; filter: blur(3px); }
    #slider { position: absolute; left: 20px; top: 660px; width: 60px; height: 60px;
              background: #c03030; animation: slide 1s linear infinite alternate; }
    #spinner { position: absolute; left: 900px; top: 650px; width: 80px; height: 80px;
               background: #30a030; }
    @keyframes slide { from { transform: translateX(0); } to { transform: translateX(600px); } }
    </style>""")

STATIC_HEIGHT = 600  # page rows above the animations
# Flat colours of the static part that neither path transforms: the page's and the chart's
# backgrounds (the chart is drawn by the page's script once it runs).
STATIC_COLOURS = {(0xf4, 0xf4, 0xf0), (0x10, 0x18, 0x20)}
PAGE_HEIGHT = 800


def differing_fraction(first: bytes, second: bytes, threshold: int = 48) -> float:
    """The share of pixels where some channel differs by more than `threshold`."""
    differing = 0
    for i in range(0, len(first), 3):
        if max(abs(first[i] - second[i]), abs(first[i + 1] - second[i + 1]),
               abs(first[i + 2] - second[i + 2])) > threshold:
            differing += 1
    return differing / (len(first) // 3)


class Drawing(unittest.TestCase):
    def looks(self, env: dict) -> tuple[bytes, bytes, bytes, int]:
        """The static part of the page on screen, a capture of its animated part and the
        first later one that differs (or the last one taken, if none did within 10 s), and
        the animation frames the page counted in the half second after them (a GL path's
        first second goes to compiling shaders)."""
        with App(pages={"/": VISUAL_PAGE}, env=env) as app:
            app.wait_report("painted")
            window = app.geometry()
            # The page fills the window's last 800 rows.
            top = window["y"] + window["height"] - PAGE_HEIGHT
            static = settled_capture(app, (window["x"], top, window["width"], STATIC_HEIGHT),
                                     STATIC_COLOURS)
            moving_box = (window["x"], top + STATIC_HEIGHT, window["width"],
                          PAGE_HEIGHT - STATIC_HEIGHT)
            before = capture(app, *moving_box)
            # The animation moves on every frame, but a loaded machine can take longer than
            # a frame's time to put the next one on screen.
            deadline = time.monotonic() + 10.0
            after = capture(app, *moving_box)
            while after == before and time.monotonic() < deadline:
                time.sleep(0.1)
                after = capture(app, *moving_box)
            seen = len(app.server.reports("frames"))
            wait_until(lambda: len(app.server.reports("frames")) > seen + 1, 5.0,
                       "two more frame counts")
            return static, before, after, app.server.reports("frames")[seen + 1]

    def test_software_path_draws_as_the_gl_path_does_and_animates(self):
        software = self.looks({})
        hardware = self.looks(HARDWARE_GL)
        for name, (_, before, after, frames) in [("software", software), ("GL", hardware)]:
            with self.subTest(f"{name} path animates"):
                self.assertTrue(before != after, "nothing in the animated part moved in 10 s")
                self.assertGreater(frames, 0)  # a count, not a speed: that is for benchmarks
        # Antialiasing differs in a few pixels (2 in 100 000 seen); a missing blur or
        # shadow changes some thousands.
        self.assertLess(differing_fraction(software[0], hardware[0]), 0.001)


if __name__ == "__main__":
    unittest.main()
