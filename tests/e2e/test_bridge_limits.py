"""The bridge's bounds on what pages hand it, in the real window: payloads nested too deep,
texts with NUL bytes, pictures without data or too large, the budget on images kept at
once and their release with their document, and navigations to the shell's private
schemes. Every refusal is a clear error, the window stays responsive, nothing crashes."""

import json
import struct
import tempfile
import unittest
import zlib
from pathlib import Path

from harness import UNTIL, App, Page, Session, html

PAGE_HELPERS = UNTIL + """
const outcome = (promise) => promise.then((value) => ({ok: true, value}),
                                          (error) => ({ok: false, error: String(error)}));
const call = (cmd, args) => ShellBridge.call(cmd, args);
"""


def chunk(kind: bytes, data: bytes) -> bytes:
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(width: int, height: int, image_data: bytes | None = None) -> bytes:
    """An RGBA PNG of transparent black pixels, compressed row by row (so that a large
    picture is a small file); `image_data` replaces the IDAT chunk's contents."""
    if image_data is None:
        compressor = zlib.compressobj(9)
        row = b"\0" * (width * 4 + 1)
        image_data = b"".join(compressor.compress(row) for _ in range(height))
        image_data += compressor.flush()
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", image_data) + chunk(b"IEND", b""))


# --- Payloads nested too deep -------------------------------------------------------------

DEPTHS = [256, 1000, 100000, 1000000]

DEEP_PAGE = html(PAGE_HELPERS + """
const DEPTHS = %(depths)s;
// The arguments as JSON text: the page's own JSON.stringify gives up (a RangeError in the
// page) long before a million levels, so the text is written here and posted, as a whole
// message, on the page's message channel, as any script of the page could.
function argumentsText(command, depth) {
  const target = command.endsWith('emit_to') ? '"target":{"kind":"any"},' : '';
  return '{"event":"deep",' + target + '"payload":' + '['.repeat(depth) + ']'.repeat(depth) + '}';
}
const callWithText = (command, text) => new Promise((resolve, reject) => {
  const ok = ShellBridge.registerCallback(resolve, true);
  const error = ShellBridge.registerCallback(reject, true);
  ShellChannel.postMessage('{"cmd":' + JSON.stringify(command) + ',"callback":' + ok +
                           ',"error":' + error + ',"payload":' + text + '}');
});
function nested(levels) {
  let value = [];
  for (let i = 1; i < levels; i++) value = [value];
  return value;
}
(async () => {
  const r = {cases: []};
  const seen = [];
  for (const listening of [false, true]) {
    let listener = null;
    if (listening) {
      const handler = ShellBridge.registerCallback((event) => seen.push(event));
      listener = await call('plugin:event|listen', {event: 'deep', handler});
    }
    for (const depth of DEPTHS) {
      for (const command of ['plugin:event|emit', 'plugin:event|emit_to']) {
        const before = seen.length;
        const got = await outcome(callWithText(command, argumentsText(command, depth)));
        // The next call answers: the window is still there and responsive.
        const started = performance.now();
        const next = await outcome(call('plugin:app|name'));
        const nextMs = performance.now() - started;
        if (got.ok && listening) await until(() => seen.length > before, 'the event at ' + depth);
        r.cases.push({listening, depth, command, ok: got.ok, error: got.error,
                      delivered: seen.length - before, next: next.value, nextMs});
      }
    }
    // The same through the page's own JSON, as far as it reaches.
    const before = seen.length;
    r.asObject = await outcome(call('plugin:event|emit', {event: 'deep', payload: nested(1000)}));
    r.asObjectDelivered = seen.length - before;
    if (listener !== null) await call('plugin:event|unlisten', {event: 'deep', listenerId: listener});
  }
  // What arrived is the whole payload.
  let depth = 0;
  for (let v = seen.length ? seen[0].payload : null; Array.isArray(v); v = v[0]) depth++;
  r.deliveredDepth = depth;
  report('deep', r);
})().catch((error) => report('deep', {failed: String(error)}));
""" % {"depths": json.dumps(DEPTHS)})


class DeepPayloads(unittest.TestCase):
    def test_nesting_past_the_bound_is_refused_and_the_window_stays(self):
        with App(pages={"/": DEEP_PAGE}) as app:
            r = app.wait_report("deep", timeout=120)
            self.assertNotIn("failed", r, r)
            for case in r["cases"]:
                with self.subTest(**{k: case[k] for k in ("listening", "depth", "command")}):
                    self.assertEqual(case["next"], "Tallowick", case)
                    operation = case["command"].removeprefix("plugin:")
                    if case["depth"] <= 256:
                        self.assertTrue(case["ok"], case)
                        self.assertEqual(case["delivered"], 1 if case["listening"] else 0, case)
                    else:
                        self.assertFalse(case["ok"], case)
                        self.assertEqual(case["error"], f'invalid argument "payload" for '
                                         f'{operation}: nested deeper than 256 levels')
                        self.assertEqual(case["delivered"], 0, case)
            self.assertEqual(r["asObject"], {"ok": False, "error": 'invalid argument "payload" '
                             'for event|emit: nested deeper than 256 levels'})
            self.assertEqual(r["asObjectDelivered"], 0)
            self.assertEqual(r["deliveredDepth"], 256)
            self.assertTrue(app.running())
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)


# --- NUL bytes, pictures without data, image bounds ---------------------------------------

# 4096 x 4096 pixels: exactly the 64 MiB a picture may have, in a file of about 70 KB.
LARGEST = png(4096, 4096)
# One row more, and the 8192 x 8192 picture (256 MiB) of a small file.
TOO_LARGE = png(4096, 4097)
HUGE = png(8192, 8192)
SMALL = png(3, 2)
# The IDAT chunk is there, with no data in it.
EMPTY_IDAT = png(3, 2, image_data=b"")

IMAGES_PAGE = html(PAGE_HELPERS + """
const PATH = %(path)s;
const fetchBytes = async (name) => new Uint8Array(await (await fetch(name)).arrayBuffer());
(async () => {
  const r = {};
  // The picture read from PATH is closed again, so that the budget below holds only the
  // large ones.
  r.nulPath = await outcome(call('plugin:image|from_path', {path: PATH + '\\0.txt'}));
  r.plainPath = await outcome(call('plugin:image|from_path', {path: PATH}));
  if (r.plainPath.ok) await call('plugin:resources|close', {rid: r.plainPath.value});
  r.nulNormalize = await outcome(call('plugin:path|normalize', {path: '/a\\0/b'}));
  r.nulJoin = await outcome(call('plugin:path|join', {paths: ['/a', 'b\\0c']}));
  r.nulDirectory = await outcome(call('plugin:path|resolve_directory',
                                      {directory: 'AppData', path: 'x\\0y'}));
  r.emptyIdat = await outcome(call('plugin:image|from_bytes', await fetchBytes('/empty-idat.png')));
  r.tooLarge = await outcome(call('plugin:image|from_bytes', await fetchBytes('/too-large.png')));
  r.huge = await outcome(call('plugin:image|from_bytes', await fetchBytes('/huge.png')));

  // Four of the largest fill the budget; a fifth, even a small one, is refused until one
  // is closed.
  const largest = await fetchBytes('/largest.png');
  r.kept = [];
  for (let i = 0; i < 4; i++) r.kept.push(await outcome(call('plugin:image|from_bytes', largest)));
  r.overBudget = await outcome(call('plugin:image|from_bytes', await fetchBytes('/small.png')));
  await call('plugin:resources|close', {rid: r.kept[0].value});
  r.afterClose = await outcome(call('plugin:image|from_bytes', largest));
  r.afterCloseSize = r.afterClose.ok ? await call('plugin:image|size', {rid: r.afterClose.value})
                                     : null;
  sessionStorage.setItem('rids', JSON.stringify([...r.kept.slice(1), r.afterClose].map(
      (k) => k.value)));
  await report('images', r);
  location.href = '/next';  // the page's next document
})().catch((error) => report('images', {failed: String(error)}));
""")

# The next document: the images the last one kept are gone, and the budget with them.
NEXT_DOCUMENT_PAGE = html(PAGE_HELPERS + """
(async () => {
  const r = {};
  const rids = JSON.parse(sessionStorage.getItem('rids'));
  r.old = [];
  for (const rid of rids) r.old.push(await outcome(call('plugin:image|size', {rid})));
  const largest = new Uint8Array(await (await fetch('/largest.png')).arrayBuffer());
  r.made = [];
  for (let i = 0; i < 4; i++) r.made.push(await outcome(call('plugin:image|from_bytes', largest)));
  report('next', r);
})().catch((error) => report('next', {failed: String(error)}));
""")


class PathsAndPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workdir = Path(tempfile.mkdtemp(prefix="tallowick-e2e-limits-"))
        cls.path = cls.workdir / "ok.png"
        cls.path.write_bytes(SMALL)
        pages = {
            "/": IMAGES_PAGE % {"path": json.dumps(str(cls.path))},
            "/next": NEXT_DOCUMENT_PAGE,
            "/small.png": Page(SMALL, "image/png"),
            "/empty-idat.png": Page(EMPTY_IDAT, "image/png"),
            "/largest.png": Page(LARGEST, "image/png"),
            "/too-large.png": Page(TOO_LARGE, "image/png"),
            "/huge.png": Page(HUGE, "image/png"),
        }
        with Session(pages) as session, App(session=session) as app:
            cls.images = app.wait_report("images", timeout=120)
            cls.next = app.wait_report("next", timeout=120)
            cls.running = app.running()

    @classmethod
    def tearDownClass(cls):
        cls.path.unlink(missing_ok=True)
        cls.workdir.rmdir()

    def test_paths_with_nul_bytes_are_refused_not_cut(self):
        r = self.images
        self.assertNotIn("failed", r, r)
        self.assertTrue(r["plainPath"]["ok"], r["plainPath"])
        for name, argument, command in [("nulPath", "path", "image|from_path"),
                                        ("nulNormalize", "path", "path|normalize"),
                                        ("nulJoin", "paths", "path|join"),
                                        ("nulDirectory", "path", "path|resolve_directory")]:
            with self.subTest(name=name):
                self.assertEqual(r[name], {"ok": False, "error": f'invalid argument "{argument}" '
                                           f'for {command}: expected a text without NUL bytes'})

    def test_pictures_without_data_or_too_large_are_errors(self):
        r = self.images
        self.assertEqual(r["emptyIdat"],
                         {"ok": False, "error": "the PNG image holds no image data"})
        self.assertEqual(r["tooLarge"], {"ok": False, "error": "the image is too large: "
                                         "4096x4097 pixels need more than 64 MiB"})
        self.assertEqual(r["huge"], {"ok": False, "error": "the image is too large: "
                                     "8192x8192 pixels need more than 64 MiB"})

    def test_images_kept_at_once_stay_within_the_budget(self):
        r = self.images
        self.assertEqual([k["ok"] for k in r["kept"]], [True] * 4, r["kept"])
        self.assertEqual(r["overBudget"], {"ok": False, "error": (
            "the images kept for pages would pass 256 MiB (256 MiB kept now): close images "
            "with plugin:resources|close first")})
        self.assertTrue(r["afterClose"]["ok"], r["afterClose"])
        self.assertEqual(r["afterCloseSize"], {"width": 4096, "height": 4096})

    def test_images_go_with_their_document(self):
        r = self.next
        self.assertNotIn("failed", r, r)
        self.assertEqual(len(r["old"]), 4)
        for old in r["old"]:
            self.assertFalse(old["ok"], old)
            self.assertTrue(old["error"].startswith("there is no resource with the identifier"),
                            old)
        self.assertEqual([m["ok"] for m in r["made"]], [True] * 4, r["made"])
        self.assertTrue(self.running)


# --- Navigations to the shell's private schemes -------------------------------------------

# The last one is a page of the site that redirects to the built-in content scheme.
TARGETS = ["tallowick://localhost/x", "TALLOWICK://LOCALHOST/", "tallowick-bridge://localhost/",
           "tallowick-bridge://localhost/plugin%3Aapp%7Cname", "/to-private"]

NAVIGATION_PAGE = html(PAGE_HELPERS + """
const TARGETS = %(targets)s;
const how = new URLSearchParams(location.search).get('how');
window.stillHere = Math.random();
(async () => {
  const mark = window.stillHere;
  for (const target of TARGETS) {
    if (how === 'link') {
      const link = document.createElement('a');
      link.href = target;
      document.body.appendChild(link);
      link.click();
    } else {
      location.href = target;
    }
    await new Promise((resolve) => setTimeout(resolve, 700));
  }
  report('navigation-' + how, {href: location.href, same: window.stillHere === mark,
                               bridge: await call('plugin:app|name')});
})().catch((error) => report('navigation-' + how, {failed: String(error)}));
// The next row's page, once the test has looked at this one's.
document.addEventListener('keydown', (e) => {
  if (e.key === 'n') location.href = '/page?how=link';
});
""" % {"targets": json.dumps(TARGETS)})


class PrivateSchemeNavigation(unittest.TestCase):
    def test_the_page_stays(self):
        # One window: the first row's page loads the second's when the test presses "n".
        start = html("location.replace('/page?how=script');")
        with App(pages={"/": start, "/page": NAVIGATION_PAGE,
                        "/to-private": Page("", status=302,
                                            headers=[("Location", "tallowick://localhost/x")])}
                 ) as app:
            for row, how in enumerate(["script", "link"], start=1):
                with self.subTest(how=how):
                    r = app.wait_report("navigation-" + how, timeout=60)
                    self.assertEqual(r, {"href": f"{app.origin}/page?how={how}", "same": True,
                                         "bridge": "Tallowick"})
                    # One load of the page; the redirect was asked for once in each row.
                    self.assertEqual(len(app.server.requests_for(f"/page?how={how}")), 1)
                    self.assertEqual(len(app.server.requests_for("/to-private")), row)
                app.key("n")


if __name__ == "__main__":
    unittest.main()
