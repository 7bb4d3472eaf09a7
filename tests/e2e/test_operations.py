"""The window, webview and image operations from a trading page in the real window: every
one answers with the right shape, the answers agree with the screen (1920x1080, on X11 and
on Wayland) and the window's real geometry (on Wayland, which tells no application where
its window or the pointer is, those questions answer with an error that says so), bad arguments get clear errors, and pictures and large binary
payloads travel byte for byte."""

import json
import os
import struct
import subprocess
import tempfile
import unittest
import zlib
from pathlib import Path

from harness import BACKEND, App, Page, Session, html, stop_process, wayland_only, x11_only

SCREEN = {"width": 1920, "height": 1080}
CURSOR = (321, 234)


def png(width: int, height: int, rgba: bytes) -> bytes:
    """An RGBA PNG (colour type 6, no interlacing) of exactly these pixels."""
    def chunk(kind: bytes, data: bytes) -> bytes:
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + rgba[row * width * 4:(row + 1) * width * 4] for row in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# 3x2 pixels, every channel different, alpha included (not premultiplied).
PIXELS = bytes([255, 0, 0, 255,   0, 255, 0, 128,   0, 0, 255, 0,
                10, 20, 30, 40,   200, 100, 50, 255,  1, 2, 3, 4])
PICTURE = png(3, 2, PIXELS)
# A PNG whose header claims 100000x100000 pixels (with 3x2 pixels of data).
ABSURD_PNG = PICTURE[:16] + struct.pack(">II", 100000, 100000) + PICTURE[24:]


def palette_ico(bits: int, side: int = 8) -> bytes:
    """An icon file holding one palette DIB of `bits` bits a pixel (white and black stripes),
    the kind the platform's decoder turns into wrong pixels."""
    palette = b"\xff\xff\xff\x00" + b"\x00\x00\x00\x00" * ((1 << bits) - 1)
    row_bytes = ((side * bits + 31) // 32) * 4
    colour_rows = bytes([0x0F]) * row_bytes * side
    mask_rows = b"\0" * (((side + 31) // 32) * 4) * side
    dib = (struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, bits, 0, 0, 0, 0, 0, 0) +
           palette + colour_rows + mask_rows)
    return (struct.pack("<HHH", 0, 1, 1) +
            struct.pack("<BBBBHHII", side, side, 0, 0, 1, bits, len(dib), 22) + dib)


# [command, arguments]: every window and webview question, with valid arguments.
QUERIES = [
    ["plugin:window|available_monitors", {}],
    ["plugin:window|primary_monitor", {}],
    ["plugin:window|current_monitor", {}],
    ["plugin:window|current_monitor", {"label": "main"}],
    ["plugin:window|monitor_from_point", {"x": 5, "y": 5}],
    ["plugin:window|monitor_from_point", {"x": 5000, "y": 5}],
    ["plugin:window|cursor_position", {}],
    ["plugin:window|get_all_windows", {}],
    ["plugin:window|inner_position", {}],
    ["plugin:window|outer_position", {"label": "main"}],
    ["plugin:window|inner_size", {}],
    ["plugin:window|outer_size", {}],
    ["plugin:window|scale_factor", {}],
    ["plugin:window|theme", {}],
    ["plugin:window|title", {}],
    ["plugin:window|is_always_on_top", {}],
    ["plugin:window|is_closable", {}],
    ["plugin:window|is_decorated", {}],
    ["plugin:window|is_enabled", {}],
    ["plugin:window|is_focused", {}],
    ["plugin:window|is_fullscreen", {}],
    ["plugin:window|is_maximizable", {}],
    ["plugin:window|is_maximized", {}],
    ["plugin:window|is_minimizable", {}],
    ["plugin:window|is_minimized", {}],
    ["plugin:window|is_resizable", {}],
    ["plugin:window|is_visible", {}],
    ["plugin:webview|get_all_webviews", {}],
    ["plugin:webview|webview_position", {}],
    ["plugin:webview|webview_size", {"label": "main"}],
    ["plugin:webview|internal_toggle_devtools", {}],
]

# The questions a Wayland display leaves unanswered (it tells no application where its
# windows or the pointer are), with the error they answer there.
WINDOW_POSITION_UNKNOWN = ("the window's position is not available: this display (Wayland) "
                           "does not tell applications where their windows are")
UNKNOWN_ON_WAYLAND = {
    "cursor_position": ("the cursor position is not available: this display (Wayland) does "
                        "not tell applications where the pointer is outside their windows"),
    "inner_position": WINDOW_POSITION_UNKNOWN,
    "outer_position": WINDOW_POSITION_UNKNOWN,
}

# [name, command, arguments (a list of numbers is sent as raw bytes), the error's start].
BAD_CALLS = [
    ["unknown window", "plugin:window|title", {"label": "nope"}, 'there is no window "nope"'],
    ["label not a text", "plugin:window|is_visible", {"label": 1},
     'invalid argument "label" for window|is_visible: expected a text or null'],
    ["point without y", "plugin:window|monitor_from_point", {"x": 1},
     'invalid argument "y" for window|monitor_from_point: expected a number'],
    ["unknown web view", "plugin:webview|webview_size", {"label": "side"},
     'there is no web view "side"'],
    ["short pixels", "plugin:image|new", {"rgba": [1, 2, 3], "width": 1, "height": 1},
     "the RGBA data has 3 bytes; a 1x1 image needs 4"],
    ["absurd size", "plugin:image|new", {"rgba": [], "width": 100000, "height": 1},
     "the image is too large: 100000x1 pixels"],
    ["raw pixels without their size", "plugin:image|new", [1, 2, 3, 4],
     "image|new: expected the header Image-Width"],
    ["not a picture", "plugin:image|from_bytes", list(b"hello, world"),
     "unsupported image format"],
    ["picture cut short", "plugin:image|from_bytes", list(PICTURE[:50]),
     "the PNG image is cut short"],
    ["absurd picture", "plugin:image|from_bytes", list(ABSURD_PNG),
     "the image is too large: 100000x100000 pixels"],
    ["1-bit icon", "plugin:image|from_bytes", list(palette_ico(1)),
     "the ICO image's 8x8 icon has 1 bit a pixel, which the shell does not read"],
    ["4-bit icon", "plugin:image|from_bytes", list(palette_ico(4)),
     "the ICO image's 8x8 icon has 4 bits a pixel, which the shell does not read"],
    ["relative path", "plugin:image|from_path", {"path": "icon.png"},
     'image|from_path needs an absolute path, not "icon.png"'],
    ["missing file", "plugin:image|from_path", {"path": "/nonexistent/icon.png"},
     'cannot read the image "/nonexistent/icon.png": No such file or directory'],
    ["unknown image", "plugin:image|rgba", {"rid": 4000000},
     "there is no resource with the identifier 4000000"],
]

PAGE_SCRIPT = """
const QUERIES = %(queries)s;
const BAD_CALLS = %(bad_calls)s;
const PICTURE_PATH = %(picture_path)s;
const call = (cmd, args, options) => ShellBridge.call(cmd, args, options);
const outcome = (promise) => promise.then((value) => ({ok: true, value}),
                                          (error) => ({ok: false, error: String(error)}));
const bytesOf = (buffer) => buffer instanceof ArrayBuffer ? Array.from(new Uint8Array(buffer))
                                                         : {notRaw: buffer};
(async () => {
  const r = {answers: [], errors: {}};
  for (const [cmd, args] of QUERIES) r.answers.push({cmd, args, ...await outcome(call(cmd, args))});
  for (const [name, cmd, args] of BAD_CALLS) {
    const payload = Array.isArray(args) ? new Uint8Array(args) : args;
    r.errors[name] = await outcome(call(cmd, payload));
  }

  // A PNG fetched from the site, sent as raw bytes, read back as RGBA.
  const picture = new Uint8Array(await (await fetch('/picture.png')).arrayBuffer());
  const fromBytes = await call('plugin:image|from_bytes', picture);
  r.fromBytes = {rid: fromBytes, size: await call('plugin:image|size', {rid: fromBytes}),
                 rgba: bytesOf(await call('plugin:image|rgba', {rid: fromBytes}))};
  const fromPath = await call('plugin:image|from_path', {path: PICTURE_PATH});
  r.fromPath = {size: await call('plugin:image|size', {rid: fromPath}),
                rgba: bytesOf(await call('plugin:image|rgba', {rid: fromPath}))};
  const fromArray = await call('plugin:image|from_bytes', {bytes: Array.from(picture)});
  r.fromArray = bytesOf(await call('plugin:image|rgba', {rid: fromArray}));
  await call('plugin:resources|close', {rid: fromBytes});
  r.afterClose = await outcome(call('plugin:image|size', {rid: fromBytes}));

  // 1 MiB of pixels out as raw bytes and back.
  const big = new Uint8Array(1 << 20);
  for (let i = 0; i < big.length; i++) big[i] = (i * 7 + (i >> 9)) & 255;
  const bigRid = await call('plugin:image|new', big,
                            {headers: {'Image-Width': '512', 'Image-Height': '512'}});
  const back = await call('plugin:image|rgba', {rid: bigRid});
  const backBytes = back instanceof ArrayBuffer ? new Uint8Array(back) : new Uint8Array(0);
  r.big = {raw: back instanceof ArrayBuffer, length: backBytes.length,
           same: backBytes.length === big.length && backBytes.every((b, i) => b === big[i]),
           size: await call('plugin:image|size', {rid: bigRid})};
  r.fromJsonPixels = bytesOf(await call('plugin:image|rgba', {rid:
      await call('plugin:image|new', {rgba: [9, 8, 7, 6, 5, 4, 3, 2], width: 1, height: 2})}));
  report('results', r);
})().catch((error) => report('results', {failed: String(error)}));
"""


def is_point(value) -> bool:
    return (isinstance(value, dict) and set(value) == {"x", "y"} and
            all(isinstance(v, int) for v in value.values()))


def is_size(value) -> bool:
    return (isinstance(value, dict) and set(value) == {"width", "height"} and
            all(isinstance(v, int) and v > 0 for v in value.values()))


def is_monitor(value) -> bool:
    return (isinstance(value, dict) and
            set(value) == {"name", "position", "size", "workArea", "scaleFactor"} and
            isinstance(value["name"], str) and is_point(value["position"]) and
            is_size(value["size"]) and set(value["workArea"]) == {"position", "size"} and
            is_point(value["workArea"]["position"]) and is_size(value["workArea"]["size"]) and
            isinstance(value["scaleFactor"], (int, float)))


def is_bool(value) -> bool:
    return isinstance(value, bool)


# The shape each command's answer must have.
SHAPES = {
    "available_monitors": lambda v: isinstance(v, list) and v and all(map(is_monitor, v)),
    "primary_monitor": is_monitor,
    "current_monitor": is_monitor,
    "monitor_from_point": lambda v: v is None or is_monitor(v),
    "cursor_position": is_point,
    "get_all_windows": lambda v: v == ["main"],
    "inner_position": is_point,
    "outer_position": is_point,
    "inner_size": is_size,
    "outer_size": is_size,
    "scale_factor": lambda v: v == 1,
    "theme": lambda v: v in ("light", "dark"),
    "title": lambda v: isinstance(v, str),
    "get_all_webviews": lambda v: v == [{"label": "main", "windowLabel": "main"}],
    "webview_position": is_point,
    "webview_size": is_size,
    "internal_toggle_devtools": lambda v: v is None,
}


class WindowWebviewAndImageOperations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workdir = Path(tempfile.mkdtemp(prefix="tallowick-e2e-operations-"))
        cls.picture_path = cls.workdir / "picture.png"
        cls.picture_path.write_bytes(PICTURE)
        page = html(PAGE_SCRIPT % {"queries": json.dumps(QUERIES),
                                   "bad_calls": json.dumps([c[:3] for c in BAD_CALLS]),
                                   "picture_path": json.dumps(str(cls.picture_path))})
        pages = {"/": page, "/picture.png": Page(PICTURE, "image/png")}
        with Session(pages) as session:
            # The pointer waits where the page will find it.
            session.display.move_pointer(*CURSOR)
            with App(session=session) as app:
                cls.results = app.wait_report("results")
                cls.geometry = app.geometry()
                cls.title = app.title()

    @classmethod
    def tearDownClass(cls):
        cls.picture_path.unlink(missing_ok=True)
        os.rmdir(cls.workdir)

    def entry(self, command: str, args: dict | None = None) -> dict:
        for entry in self.results["answers"]:
            if entry["cmd"] == "plugin:" + command and (args is None or entry["args"] == args):
                return entry
        self.fail(f"no answer for {command}")

    def answer(self, command: str, args: dict | None = None):
        entry = self.entry(command, args)
        self.assertTrue(entry["ok"], entry)
        return entry["value"]

    def test_every_query_answers_with_its_shape(self):
        self.assertNotIn("failed", self.results, self.results)
        for entry in self.results["answers"]:
            name = entry["cmd"].split("|", 1)[1]
            with self.subTest(command=entry["cmd"], args=entry["args"]):
                if BACKEND == "wayland" and name in UNKNOWN_ON_WAYLAND:
                    self.assertEqual((entry["ok"], entry.get("error")),
                                     (False, UNKNOWN_ON_WAYLAND[name]))
                    continue
                self.assertTrue(entry["ok"], entry)
                shape = SHAPES.get(name, is_bool)
                self.assertTrue(shape(entry["value"]), entry)

    def test_monitors_are_the_screen(self):
        screen = {"name": self.answer("window|primary_monitor")["name"],
                  "position": {"x": 0, "y": 0}, "size": SCREEN,
                  "workArea": {"position": {"x": 0, "y": 0}, "size": SCREEN}, "scaleFactor": 1}
        self.assertEqual(self.answer("window|available_monitors"), [screen])
        for command, args in [("window|primary_monitor", {}), ("window|current_monitor", {}),
                              ("window|monitor_from_point", {"x": 5, "y": 5})]:
            with self.subTest(command=command):
                self.assertEqual(self.answer(command, args), screen)
        self.assertIsNone(self.answer("window|monitor_from_point", {"x": 5000, "y": 5}))
        if BACKEND != "wayland":  # there: an error (test_every_query_answers_with_its_shape)
            self.assertEqual(self.answer("window|cursor_position"),
                             {"x": CURSOR[0], "y": CURSOR[1]})

    @wayland_only("X11 reports the window's position too (test_window_geometry_is_the_real_windows)")
    def test_window_sizes_are_the_compositors(self):
        # The compositor's window is the frame, title bar and menu bar included: GTK keeps
        # no invisible border around it there. The contents are the window's 1200 x 800
        # content area, at the frame's bottom right (below the title bar and menu bar).
        inner_size = self.answer("window|inner_size")
        outer_size = self.answer("window|outer_size")
        self.assertEqual(outer_size, {"width": self.geometry["width"],
                                      "height": self.geometry["height"]})
        self.assertEqual(inner_size, {"width": 1200, "height": 800})
        self.assertEqual(self.answer("webview|webview_size"), inner_size)
        webview_position = self.answer("webview|webview_position")
        self.assertEqual(webview_position, {"x": outer_size["width"] - inner_size["width"],
                                            "y": outer_size["height"] - inner_size["height"]})
        self.assertGreater(webview_position["y"], 0)
        self.assertEqual(self.answer("window|title"), self.title)

    @x11_only("a Wayland compositor tells no application where its window is")
    def test_window_geometry_is_the_real_windows(self):
        # The X window (xwininfo) holds the frame and, around it, the invisible border GTK
        # keeps for resizing; the outer position and size are the frame's: the same
        # margin on every side, and nothing else.
        g = self.geometry
        outer_position = self.answer("window|outer_position")
        outer_size = self.answer("window|outer_size")
        margin = outer_position["x"] - g["x"]
        self.assertTrue(0 <= margin <= 64, (g, outer_position, outer_size))
        self.assertEqual((outer_position, outer_size),
                         ({"x": g["x"] + margin, "y": g["y"] + margin},
                          {"width": g["width"] - 2 * margin, "height": g["height"] - 2 * margin}),
                         g)
        # The contents: the window's 1200 x 800 content area, below the title bar, inside
        # the frame; the web view fills it.
        inner_position = self.answer("window|inner_position")
        inner_size = self.answer("window|inner_size")
        self.assertEqual(inner_size, {"width": 1200, "height": 800})
        self.assertGreaterEqual(inner_position["x"], outer_position["x"])
        self.assertGreater(inner_position["y"], outer_position["y"])
        self.assertEqual(inner_position["x"] - outer_position["x"] + inner_size["width"],
                         outer_size["width"])
        self.assertEqual(inner_position["y"] - outer_position["y"] + inner_size["height"],
                         outer_size["height"])
        webview_position = self.answer("webview|webview_position")
        self.assertEqual(self.answer("webview|webview_size"), inner_size)
        self.assertEqual({"x": outer_position["x"] + webview_position["x"],
                          "y": outer_position["y"] + webview_position["y"]}, inner_position)
        self.assertEqual(self.answer("window|title"), self.title)

    def test_window_state(self):
        expected = {"is_always_on_top": False, "is_closable": True, "is_decorated": True,
                    "is_enabled": True, "is_fullscreen": False, "is_maximized": False,
                    "is_minimizable": True, "is_minimized": False, "is_visible": True}
        for name, value in expected.items():
            with self.subTest(name=name):
                self.assertIs(self.answer("window|" + name), value)
        self.assertIs(self.answer("window|is_maximizable"), self.answer("window|is_resizable"))

    def test_bad_arguments_get_clear_errors(self):
        for name, _, _, error in BAD_CALLS:
            with self.subTest(name=name):
                got = self.results["errors"][name]
                self.assertFalse(got["ok"], got)
                self.assertTrue(got["error"].startswith(error), got)

    def test_pictures_round_trip_byte_for_byte(self):
        r = self.results
        self.assertEqual(r["fromBytes"]["size"], {"width": 3, "height": 2})
        self.assertEqual(bytes(r["fromBytes"]["rgba"]), PIXELS)
        self.assertEqual(r["fromPath"]["size"], {"width": 3, "height": 2})
        self.assertEqual(bytes(r["fromPath"]["rgba"]), PIXELS)
        self.assertEqual(bytes(r["fromArray"]), PIXELS)
        self.assertEqual(r["afterClose"]["ok"], False)
        self.assertEqual(r["afterClose"]["error"],
                         f"there is no resource with the identifier {r['fromBytes']['rid']}")
        self.assertEqual(r["fromJsonPixels"], [9, 8, 7, 6, 5, 4, 3, 2])

    def test_a_mebibyte_travels_as_raw_bytes_both_ways(self):
        self.assertEqual(self.results["big"], {"raw": True, "length": 1 << 20, "same": True,
                                               "size": {"width": 512, "height": 512}})


THEME_PAGE = html("""
ShellBridge.call('plugin:window|theme').then((theme) => report('theme', theme),
                                             (error) => report('theme', {failed: String(error)}));
""")


class ThemeFollowsTheDesktopsColourScheme(unittest.TestCase):
    def test_settings_portal_preference(self):
        # [portal colour scheme or None for no portal, the theme pages get]
        cases = [(1, "dark"), (2, "light"), (0, "light"), (None, "light")]
        for scheme, expected in cases:
            with self.subTest(scheme=scheme), Session({"/": THEME_PAGE}, bus=True) as session:
                portal = None
                try:
                    if scheme is not None:
                        portal = subprocess.Popen(
                            ["/usr/bin/python3", str(Path(__file__).with_name("settings_portal.py")),
                             str(scheme)],
                            env={**os.environ, **session.env()}, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, text=True)
                        self.assertEqual(portal.stdout.readline().strip(), "ready")
                    with App(session=session) as app:
                        self.assertEqual(app.wait_report("theme"), expected)
                finally:
                    if portal is not None:
                        stop_process(portal)
                        portal.stdout.close()


if __name__ == "__main__":
    unittest.main()
