"""The bridge in the real window: what the trading pages can call and what they get back,
what other documents get, the checks that keep everyone else out, the fallback to the
message channel, the close request held for a listening page, and drag regions."""

import json
import time
import unittest

from harness import UNTIL, App, Page, TradingServer, html, wait_until, x11_only


# Every function the shell put into the page, as text, and the document's scripts: none
# may hold something that looks like the launch key (20 Z85 characters in quotes).
READABLE_SCRIPT_TEXTS = """
function readableScriptTexts() {
  const texts = [...document.scripts].map((s) => s.text);
  const seen = new Set();
  function collect(value) {
    if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return;
    if (seen.has(value)) return;
    seen.add(value);
    if (typeof value === 'function') texts.push(Function.prototype.toString.call(value));
    for (const key of Object.getOwnPropertyNames(value)) {
      const d = Object.getOwnPropertyDescriptor(value, key);
      if (d && 'value' in d) collect(d.value);
    }
  }
  for (const name of ['ShellBridge', 'ShellChannel', 'ShellEvents', 'ShellDispatchEvent', 'print',
                      'fetch']) {
    collect(window[name]);
  }
  return texts;
}
"""

TRADING_PAGE = html(UNTIL + READABLE_SCRIPT_TEXTS + """
const warnings = [];
const errors = [];
const originalWarn = console.warn, originalError = console.error;
console.warn = (...args) => { warnings.push(args.join(' ')); originalWarn(...args); };
console.error = (...args) => { errors.push(args.join(' ')); originalError(...args); };

(async () => {
  const call = (cmd, args) => ShellBridge.call(cmd, args);
  const r = {};
  r.name = await call('plugin:app|name');
  r.version = await call('plugin:app|version');
  r.identifier = await call('plugin:app|identifier');
  r.join = await call('plugin:path|join', {paths: ['/a', 'b', '../c']});
  r.appData = await call('plugin:path|resolve_directory', {directory: 'AppData'});
  r.extname = await call('plugin:path|extname', {path: 'report.tar.gz'});
  r.marker = window.isTallowickShell;
  try { window.isTallowickShell = false; } catch (e) {}
  r.markerAfterWrite = window.isTallowickShell;
  r.enumerable = Object.keys(window).includes('ShellBridge') ||
      Object.prototype.propertyIsEnumerable.call(window, 'ShellBridge');
  r.metadata = ShellBridge.metadata;
  r.separators = ShellBridge.extensionData.path;
  r.fileUrl = ShellBridge.fileUrl('/tmp/a b');

  // An event the page emits reaches its own listener.
  const seen = [];
  const handler = ShellBridge.registerCallback((event) => seen.push(event));
  r.listenerId = await call('plugin:event|listen',
                            {event: 'ping', target: {kind: 'any'}, handler});
  await call('plugin:event|emit', {event: 'ping', payload: {n: 1}});
  await until(() => seen.length === 1, 'the ping event');
  r.event = seen[0];

  r.print = await window.print().then(() => 'resolved', (error) => error);
  r.save = await call('save').then(() => 'resolved', (error) => error);
  r.setTitle = await call('plugin:window|set_title', {title: 'x'}).then(() => 'resolved', (e) => e);
  r.unknownGroup = await call('plugin:unknown|anything').then(() => 'resolved', (e) => e);

  // The engine's message channel is not in the page's world at all, and a call to the
  // call scheme with a guessed key runs nothing: a listener of 'leak' hears nothing, while
  // the next real call's event arrives.
  const leak = ShellBridge.registerCallback((event) => seen.push(event));
  await call('plugin:event|listen', {event: 'leak', handler: leak});
  await call('plugin:event|listen', {event: 'after', handler: leak});
  r.pageWebkit = typeof window.webkit;
  // A wrong key of the right length, made here so that no script text holds one.
  const guess = 'guess'.repeat(4);
  r.guessedSchemeCall = await fetch('tallowick-bridge://localhost/plugin%3Aevent%7Cemit', {
      method: 'POST', body: JSON.stringify({event: 'leak'}),
      headers: {'Content-Type': 'application/json', 'Tallowick-Callback': '1',
                'Tallowick-Error': '2', ['Tallowick-Launch' + '-Key']: guess}})
    .then((response) => 'answered ' + response.status, () => 'failed');

  // A sub-frame has no bridge; what it posts to the channel is dropped.
  const frame = document.createElement('iframe');
  const frameInfo = new Promise((resolve) => addEventListener('message', (e) => resolve(e.data)));
  frame.src = '/frame';
  document.body.appendChild(frame);
  r.frame = await frameInfo;

  await call('plugin:event|emit', {event: 'after'});
  await until(() => seen.some((e) => e.event === 'after'), 'the after event');
  r.eventsAfterGuesses = seen.slice(1).map((e) => e.event);

  // A malformed message is answered with a console error, nothing else.
  ShellChannel.postMessage('not a bridge message');
  await until(() => errors.length > 0, 'a console error');
  r.errors = errors;
  r.warnings = warnings;

  r.keyLike = readableScriptTexts().filter(
      (t) => /["'`][0-9a-zA-Z.\\-:+=^!\\/*?&<>()\\[\\]{}@%$#]{20}["'`]/.test(t));
  report('results', r);
})().catch((error) => report('results', {failed: String(error)}));
""")

FRAME_PAGE = html("""
(async () => {
  const info = {bridge: typeof window.ShellBridge, marker: typeof window.isTallowickShell};
  const channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.shell;
  if (channel) {
    channel.postMessage(JSON.stringify({cmd: 'plugin:event|emit', callback: 1, error: 2,
        payload: {event: 'leak'}, key: 'guess'.repeat(4), origin: location.origin}));
  }
  info.channel = Boolean(channel);
  parent.postMessage(info, '*');
})();
""")


class TradingPagesCallTheShell(unittest.TestCase):
    def test_calls_events_refusals_and_keys(self):
        with App(pages={"/": TRADING_PAGE, "/frame": FRAME_PAGE}) as app:
            r = app.wait_report("results")
            self.assertNotIn("failed", r, r)
            self.assertEqual((r["name"], r["version"], r["identifier"]),
                             ("Tallowick", "0.1.0", "com.tallowick.desktop"))
            self.assertEqual(r["join"], "/a/c")
            self.assertEqual(r["appData"],
                             str(app.session.data_dir / "com.tallowick.desktop"))
            self.assertEqual(r["extname"], ".gz")
            self.assertIs(r["marker"], True)
            self.assertIs(r["markerAfterWrite"], True)
            self.assertIs(r["enumerable"], False)
            self.assertEqual(r["metadata"], {"window": {"label": "main"},
                                             "webview": {"label": "main", "windowLabel": "main"}})
            self.assertEqual(r["separators"], {"separator": "/", "delimiter": ":"})
            self.assertEqual(r["fileUrl"], "tallowick-file://localhost/%2Ftmp%2Fa%20b")
            self.assertEqual(r["event"], {"event": "ping", "id": r["listenerId"],
                                          "payload": {"n": 1}})
            self.assertEqual(r["print"], "Command plugin:webview|print not allowed by ACL")
            self.assertEqual(r["save"], "Command save not found")
            self.assertEqual(r["setTitle"], "Command plugin:window|set_title not allowed by ACL")
            self.assertEqual(r["unknownGroup"],
                             "Command plugin:unknown|anything not allowed by ACL")
            self.assertEqual(r["guessedSchemeCall"], "failed")
            self.assertEqual(r["pageWebkit"], "undefined")
            self.assertEqual(r["frame"], {"bridge": "undefined", "marker": "undefined",
                                          "channel": False})
            self.assertEqual(r["eventsAfterGuesses"], ["after"])
            self.assertEqual(len(r["errors"]), 1, r["errors"])
            self.assertIn("malformed bridge message", r["errors"][0])
            self.assertEqual(r["warnings"], [], "every call went over the call scheme")
            self.assertEqual(r["keyLike"], [])
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)


# Payloads that JSON alone would get wrong, each sent inside an event the page emits to
# itself (so it comes back as the shell read it): over the call scheme, then on a page whose
# Content-Security-Policy blocks it, over the message channel.
PAYLOADS_PAGE = html(UNTIL + """
const cases = {
  plain: {a: [1, 'x', null, true, 2.5], b: {c: {d: []}}, e: ''},
  map: {m: new Map([['k', 1], ['l', [2]]])},
  bytes: {u: new Uint8Array([1, 2, 255]), b: new Uint8Array([7, 8]).buffer},
  ownForm: {v: {toShellPayload: () => ({own: true})}},
  toJson: {d: new Date(0), j: {toJSON: () => new Map([['x', 1]])}},
  otherView: {i: new Int16Array([1, -1])},
  nested: [[{m: new Map([['deep', new Uint8Array([3])]])}]],
  undefinedMember: {u: undefined, f: () => 1, n: 1},
};
(async () => {
  const seen = [];
  const handler = ShellBridge.registerCallback((event) => seen.push(event.payload));
  await ShellBridge.call('plugin:event|listen', {event: 'payload', handler});
  const sent = [];
  for (const [name, payload] of Object.entries(cases)) {
    // Options with headers travel with the message on either channel.
    await ShellBridge.call('plugin:event|emit', {event: 'payload', payload},
                           {headers: {'X-Case': name}});
    sent.push(name);
  }
  await until(() => seen.length === sent.length, 'every payload');
  await report('payloads', Object.fromEntries(sent.map((name, i) => [name, seen[i]])));
  if (location.pathname === '/') location.href = '/channel';
})().catch((error) => report('payloads', 'failed: ' + error));
""")

EXPECTED_PAYLOADS = {
    "plain": {"a": [1, "x", None, True, 2.5], "b": {"c": {"d": []}}, "e": ""},
    "map": {"m": {"k": 1, "l": [2]}},
    "bytes": {"u": [1, 2, 255], "b": [7, 8]},
    "ownForm": {"v": {"own": True}},
    "toJson": {"d": "1970-01-01T00:00:00.000Z", "j": {"x": 1}},
    "otherView": {"i": {"0": 1, "1": -1}},
    "nested": [[{"m": {"deep": [3]}}]],
    "undefinedMember": {"n": 1},
}


class Payloads(unittest.TestCase):
    def test_maps_bytes_and_own_forms_reach_the_shell_as_json(self):
        channel_page = Page(PAYLOADS_PAGE, headers=[("Content-Security-Policy",
                                                     "connect-src 'self'")])
        with App(pages={"/": PAYLOADS_PAGE, "/channel": channel_page}) as app:
            self.assertEqual(app.wait_report("payloads"), EXPECTED_PAYLOADS)
            self.assertEqual(app.wait_report("payloads"), EXPECTED_PAYLOADS,
                             "over the message channel")


# Raw bytes as a call's whole payload reach the shell whole on both channels: pixels in
# through image|new and back out through image|rgba, at lengths that leave each remainder
# of three (how the message channel's text of the bytes ends), every byte value among them.
RAW_BYTES_PAGE = html("""
(async () => {
  const r = {};
  for (const [width, height] of [[1, 1], [1, 2], [3, 1], [512, 512]]) {
    const sent = new Uint8Array(width * height * 4);
    for (let i = 0; i < sent.length; i++) sent[i] = (i * 7 + (i >> 8)) & 255;
    const rid = await ShellBridge.call('plugin:image|new', sent,
        {headers: {'Image-Width': String(width), 'Image-Height': String(height)}});
    const back = new Uint8Array(await ShellBridge.call('plugin:image|rgba', {rid}));
    r[sent.length] = back.length === sent.length && back.every((b, i) => b === sent[i]);
  }
  await report('raw bytes', r);
  if (location.pathname === '/') location.href = '/channel';
})().catch((error) => report('raw bytes', {failed: String(error)}));
""")


class RawBytes(unittest.TestCase):
    def test_raw_payloads_arrive_whole_on_both_channels(self):
        channel_page = Page(RAW_BYTES_PAGE, headers=[("Content-Security-Policy",
                                                      "connect-src 'self'")])
        expected = {"4": True, "8": True, "12": True, str(512 * 512 * 4): True}
        with App(pages={"/": RAW_BYTES_PAGE, "/channel": channel_page}) as app:
            self.assertEqual(app.wait_report("raw bytes"), expected, "over the call scheme")
            self.assertEqual(app.wait_report("raw bytes"), expected, "over the message channel")


# Command names reach the shell exactly as the page wrote them, on both channels, whether a
# name is new to the page or called again, and past the first few hundred names a page uses.
COMMAND_NAMES = ["plugin:app|name", "plugin:app|version", "a b/c?d#e%25f&g=h", "ünï|cödé",
                 "plugin:odd name|with spaces", "plugin:app|name?x=1", "%7C", "__proto__",
                 "constructor"]
COMMAND_NAMES_PAGE = html("""
const names = %s;
(async () => {
  const answer = (cmd) => ShellBridge.call(cmd).then((value) => 'ok ' + value, (error) => error);
  const r = Object.create(null);  // "__proto__" is one of the names
  for (const cmd of names) r[cmd] = [await answer(cmd), await answer(cmd)];
  const many = [];
  for (let i = 0; i < 300; ++i) many.push(await answer('no-such-command-' + i));
  r.many = many;
  r.firstAgain = await answer('plugin:app|name');
  await report('command names', r);
  if (location.pathname === '/') location.href = '/channel';
})().catch((error) => report('command names', {failed: String(error)}));
""" % json.dumps(COMMAND_NAMES))


class CommandNames(unittest.TestCase):
    def test_names_travel_exactly_on_both_channels(self):
        expected = {
            "plugin:app|name": "ok Tallowick",
            "plugin:app|version": "ok 0.1.0",
            "a b/c?d#e%25f&g=h": "Command a b/c?d#e%25f&g=h not found",
            "ünï|cödé": "Command ünï|cödé not found",
            "plugin:odd name|with spaces":
                "Command plugin:odd name|with spaces not allowed by ACL",
            "plugin:app|name?x=1": "Command plugin:app|name?x=1 not allowed by ACL",
            "%7C": "Command %7C not found",
            "__proto__": "Command __proto__ not found",
            "constructor": "Command constructor not found",
        }
        channel_page = Page(COMMAND_NAMES_PAGE, headers=[("Content-Security-Policy",
                                                          "connect-src 'self'")])
        with App(pages={"/": COMMAND_NAMES_PAGE, "/channel": channel_page}) as app:
            for channel in ["call scheme", "message channel"]:
                with self.subTest(channel=channel):
                    r = app.wait_report("command names")
                    self.assertNotIn("failed", r, r)
                    for cmd, text in expected.items():
                        self.assertEqual(r[cmd], [text, text], cmd)
                    self.assertEqual(r["many"], [f"Command no-such-command-{i} not found"
                                                 for i in range(300)])
                    self.assertEqual(r["firstAgain"], "ok Tallowick")
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)


OTHER_ORIGIN_PAGE = html("""
(async () => {
  const r = {bridge: typeof window.ShellBridge, marker: window.isTallowickShell};
  for (const cmd of ['plugin:app|name', 'plugin:event|emit', 'plugin:path|join', 'save']) {
    r[cmd] = await ShellBridge.call(cmd, {event: 'x', paths: []})
        .then(() => 'resolved', (error) => error);
  }
  report('other-origin', r);
})();
""")


class OtherOriginsAreRefused(unittest.TestCase):
    def test_a_document_of_another_origin_has_the_bridge_but_no_access(self):
        with TradingServer({"/": OTHER_ORIGIN_PAGE}, port=0) as other:
            start = html(f"report('start', true).then(() => {{ location.href = "
                         f"{json.dumps(other.origin + '/')}; }});")
            with App(pages={"/": start}) as app:
                other.watch(app)
                app.wait_report("start")
                r = other.wait_report("other-origin")
                self.assertEqual(r["bridge"], "object")
                self.assertIs(r["marker"], True)
                for cmd in ["plugin:app|name", "plugin:event|emit", "plugin:path|join"]:
                    self.assertEqual(r[cmd], f"Command {cmd} not allowed by ACL")
                self.assertEqual(r["save"], "Command save not found")
                app.key("ctrl+q")
                self.assertEqual(app.wait_exit(), 0, app.stderr)


CSP_PAGE = html(UNTIL + """
const warnings = [];
const violations = [];
const originalWarn = console.warn;
console.warn = (...args) => { warnings.push(args.join(' ')); originalWarn(...args); };
document.addEventListener('securitypolicyviolation', (e) => violations.push(e.blockedURI));
(async () => {
  const names = [];
  for (let i = 0; i < 3; ++i) {
    names.push(await ShellBridge.call('plugin:app|name'));
    if (i === 0) report('warnings after the first call', warnings.length);
  }
  const bytes = await ShellBridge.call('plugin:path|join', new Uint8Array([1, 2]))
      .then(() => 'resolved', (error) => error);
  await until(() => violations.length > 0, 'the policy violation event');
  report('csp', {names, warnings: warnings.length, violations, bytes});
})().catch((error) => report('csp', {failed: String(error)}));
""")


class ContentSecurityPolicy(unittest.TestCase):
    def test_blocked_call_scheme_falls_back_to_the_channel_once(self):
        page = Page(CSP_PAGE, headers=[("Content-Security-Policy", "connect-src 'self'")])
        with App(pages={"/": page}) as app:
            self.assertEqual(app.wait_report("warnings after the first call"), 1)
            r = app.wait_report("csp")
            self.assertNotIn("failed", r, r)
            self.assertEqual(r["names"], ["Tallowick"] * 3)
            self.assertEqual(r["warnings"], 1)
            self.assertEqual(len(r["violations"]), 1, r["violations"])
            # Raw bytes travel over the channel too: the operation takes JSON and says so.
            self.assertEqual(r["bytes"], "path|join takes JSON arguments, not raw bytes")
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)


# Enough sizeable channel messages that the UI process's JavaScript heap, which holds
# each message while the shell reads it, is collected several times.
CHANNEL_VOLUME_PAGE = html("""
(async () => {
  const padding = 'x'.repeat(2000);
  let answered = 0;
  for (let i = 0; i < 3000; ++i) {
    if (await ShellBridge.call('plugin:app|version', {padding}) === '0.1.0') ++answered;
  }
  report('answered', answered);
})().catch((error) => report('answered', String(error)));
""")


class ChannelVolume(unittest.TestCase):
    def test_every_call_of_a_long_run_of_channel_calls_is_answered(self):
        page = Page(CHANNEL_VOLUME_PAGE,
                    headers=[("Content-Security-Policy", "connect-src 'self'")])
        with App(pages={"/": page}) as app:
            self.assertEqual(app.wait_report("answered", timeout=120), 3000)
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)


# 10,000 calls at once, every one answered; the callback table is empty again afterwards,
# and a key pressed during the run is handled once it ends.
TIGHT_LOOP_PAGE = html("""
const keys = [];
addEventListener('keydown', (e) => keys.push({key: e.key, at: performance.now()}));
// "g": a loop; "h": a loop whose report waits (for at most 10 s) for an "x" pressed during it.
window.runLoop = async (awaitKey) => {
  const before = Object.keys(ShellBridge.callbacks).length;
  const calls = [];
  for (let i = 0; i < 10000; ++i) calls.push(ShellBridge.call('plugin:app|version'));
  const answers = await Promise.all(calls);
  const ended = performance.now();
  while (awaitKey && !keys.some((k) => k.key === 'x') && performance.now() < ended + 10000) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  report('loop', {answered: answers.filter((a) => a === '0.1.0').length, before,
                  after: Object.keys(ShellBridge.callbacks).length, ended, keys});
};
ShellBridge.call('plugin:app|version').then(() => report('ready', true));
addEventListener('keydown', (e) => { if (e.key === 'g' || e.key === 'h') runLoop(e.key === 'h'); });
""")


def resident_kib(pid: int) -> int:
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


def settled_resident_kib(pid: int) -> int:
    """The resident size once it has held still for a second (readings 250 ms apart within
    0.5 % of each other), for at most 10 s: after a burst of calls the shell gives the
    heap's free memory back once the calls have stopped for a moment."""
    deadline = time.monotonic() + 10
    readings = [resident_kib(pid)]
    while time.monotonic() < deadline:
        time.sleep(0.25)
        readings = readings[-3:] + [resident_kib(pid)]
        if len(readings) == 5 and max(readings) <= min(readings) * 1.005:
            break
    return readings[-1]


class TightLoop(unittest.TestCase):
    def test_ten_thousand_calls_at_once_on_both_channels(self):
        for name, page in [("call scheme", Page(TIGHT_LOOP_PAGE)),
                           ("message channel", Page(TIGHT_LOOP_PAGE, headers=[
                               ("Content-Security-Policy", "connect-src 'self'")]))]:
            with self.subTest(name), App(pages={"/": page}) as app:
                app.wait_report("ready")
                app.key("g")  # a first loop, so that what the engine keeps for good is there
                first = app.wait_report("loop", timeout=120)
                self.assertEqual(first["answered"], 10000)
                before = settled_resident_kib(app.process.pid)
                app.key("h")
                app.key("x")
                r = app.wait_report("loop", timeout=120)
                # Memory comes back as the engine collects what the loop left: read it until
                # it is back within bounds, for at most 10 s.
                deadline = time.monotonic() + 10
                after = resident_kib(app.process.pid)
                while after > before * 1.05 and time.monotonic() < deadline:
                    time.sleep(0.2)
                    after = resident_kib(app.process.pid)
                self.assertEqual(r["answered"], 10000)
                self.assertEqual(r["after"], r["before"], "the callback table is emptied")
                late = [k for k in r["keys"] if k["key"] == "x"]
                self.assertEqual(len(late), 1, r["keys"])
                print(f"{name}: x handled {late[0]['at'] - r['ended']:.0f} ms after the loop "
                      f"ended; UI process {before} KiB before, {after} KiB after")
                # How soon the key is handled is a speed figure, measured by
                # bench/bridge/tight_loop_bench.py (goal: within 100 ms of the loop's end).
                self.assertLessEqual(after, before * 1.05)
                app.key("ctrl+q")
                self.assertEqual(app.wait_exit(), 0, app.stderr)


# A page that leaves before its channel call is answered: the answer goes nowhere (the
# engine's reply belongs to the old document), and the next page hears nothing of it.
LEAVING_PAGE = html("""
ShellBridge.call('plugin:window|theme');
ShellBridge.call('plugin:app|version');
location.href = '/next';
""")
NEXT_PAGE = html("""
(async () => {
  await new Promise((resolve) => setTimeout(resolve, 1500));
  report('next', {warnings, name: await ShellBridge.call('plugin:app|name')});
})();
""", head="<script>const warnings = []; const warn = console.warn;"
          "console.warn = (...a) => { warnings.push(a.join(' ')); warn(...a); };</script>")


class LeavingPage(unittest.TestCase):
    def test_answers_for_a_page_that_left_go_nowhere(self):
        csp = [("Content-Security-Policy", "connect-src 'self'")]
        with App(pages={"/": Page(LEAVING_PAGE, headers=csp),
                        "/next": Page(NEXT_PAGE, headers=csp)}) as app:
            r = app.wait_report("next")
            self.assertEqual(r["name"], "Tallowick")
            # The one warning is the policy's (the call scheme blocked); none for an answer.
            self.assertEqual([w for w in r["warnings"] if "call scheme failed" not in w], [])
            self.assertTrue(app.running())
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)


CLOSE_PAGE = html("""
(async () => {
  let listenerId;
  const handler = ShellBridge.registerCallback(async (event) => {
    await report('close-requested', event);
    ShellEvents.unregisterListener('window-close-requested', listenerId);
    await ShellBridge.call('plugin:event|unlisten',
                           {event: 'window-close-requested', listenerId});
    report('unlistened', true);
  });
  listenerId = await ShellBridge.call('plugin:event|listen', {
      event: 'window-close-requested', target: {kind: 'window', label: 'main'}, handler});
  report('listening', listenerId);
})();
""")


class CloseRequest(unittest.TestCase):
    def test_a_listening_page_holds_the_close_until_it_unlistens(self):
        with App(pages={"/": CLOSE_PAGE}) as app:
            listener = app.wait_report("listening")
            app.request_close()
            self.assertEqual(app.wait_report("close-requested"),
                             {"event": "window-close-requested", "id": listener,
                              "payload": None})
            app.wait_report("unlistened")
            self.assertTrue(app.running())
            self.assertTrue(app.session.visible_windows())
            app.request_close()
            self.assertEqual(app.wait_exit(), 0, app.stderr)

    def test_quit_ends_the_program_while_a_page_listens(self):
        with App(pages={"/": CLOSE_PAGE}) as app:
            app.wait_report("listening")
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)
            self.assertEqual(app.server.reports("close-requested"), [])


DRAG_PAGE = html("""
let regionPresses = 0;
document.getElementById('region').addEventListener('mousedown', () => { regionPresses += 1; });
document.getElementById('plain').addEventListener('mousedown', () => {
  report('plain pressed', regionPresses);
});
(async () => {
  const handler = ShellBridge.registerCallback((event) => report('resized', event.payload));
  await ShellBridge.call('plugin:event|listen', {event: 'window-resized', handler});
  report('ready', {width: innerWidth, height: innerHeight});
})();
""", body="""
<div id='region' data-shell-drag-region style='position:fixed;left:0;top:0;right:0;height:200px;
     background:#234'></div>
<div id='plain' style='position:fixed;left:0;top:300px;right:0;height:200px;background:#432'></div>
""")


class DragRegion(unittest.TestCase):
    def maximized(self, app) -> bool:
        state = app.display.run("xprop", "-id", app.window, "_NET_WM_STATE")
        return "_NET_WM_STATE_MAXIMIZED_VERT" in state

    @x11_only("the window is maximised and restored here by Openbox, an X11 window manager; "
              "sway does not maximise floating windows")
    def test_single_press_is_swallowed_and_double_clicks_maximise_and_restore(self):
        with App(pages={"/": DRAG_PAGE}, window_manager=True) as app:
            start = app.wait_report("ready")
            app.click(300, 150)
            app.click(300, 500)
            self.assertEqual(app.wait_report("plain pressed"), 0,
                             "a single press in the drag region reached the page")

            def double_click(x):
                app.display.run("xdotool", "mousemove", "--window", app.window, str(x), "150",
                                "click", "--repeat", "2", "--delay", "80", "1")

            double_click(300)
            wait_until(lambda: self.maximized(app), 20, "the window to be maximised")
            grown = app.wait_report("resized")
            self.assertGreater(grown["width"], start["width"])
            # A press within the double-click time (GTK's default, 400 ms) of the last one
            # continues the same run of clicks (a triple click, not a new double click):
            # the second double click comes after that time, as a user's would.
            time.sleep(0.5)
            double_click(300)
            wait_until(lambda: not self.maximized(app), 20, "the window to be restored")
            # The page hears of it: the last size it was told is smaller again.
            wait_until(lambda: app.server.reports("resized")[-1]["width"] < grown["width"], 20,
                       "the page to hear the window was restored")
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)


if __name__ == "__main__":
    unittest.main()
