"""The bridge under attack, in the real window: only the trading origin's main frame acts as
the trading page. Page scripts try to read the launch key through the prototypes the
transport might touch, frames of every kind try both channels with and without a key, a
document of another origin forges its origin, and the channel gets texts it must refuse."""

import json
import unittest

from harness import SETTINGS, App, Page, TradingServer, html

OTHER_PORT = SETTINGS["port"] + 1
OTHER_ORIGIN = f"https://{SETTINGS['host']}:{OTHER_PORT}"

# Spies on everything a transport could hand its request to: getters on Object.prototype
# for every member fetch and CustomEvent read from an options object, the Headers methods,
# fetch, JSON.stringify and dispatchEvent. Whatever they see is searched for the launch
# key's header and for any member or header named like it.
SPIES = """
const spied = [];
function inspect(value) {
  try {
    if (value instanceof Headers) {
      for (const [name] of value) spied.push('header ' + name);
      return;
    }
    if (value !== null && typeof value === 'object') {
      for (const name of Object.getOwnPropertyNames(value)) spied.push('member ' + name);
      const headers = Object.getOwnPropertyDescriptor(value, 'headers');
      if (headers && headers.value && typeof headers.value === 'object') inspect(headers.value);
    }
    if (typeof value === 'string') spied.push(value.slice(0, 200));
  } catch (e) {}
}
for (const name of ['method', 'body', 'headers', 'cache', 'credentials', 'mode', 'redirect',
                    'referrer', 'referrerPolicy', 'integrity', 'keepalive', 'signal',
                    'priority', 'window', 'duplex', 'detail', 'bubbles', 'cancelable',
                    'composed', 'Tallowick-Launch-Key', 'tallowick-launch-key']) {
  Object.defineProperty(Object.prototype, name, {
    get() { inspect(this); return undefined; },
    set(v) {
      Object.defineProperty(this, name, {value: v, writable: true, enumerable: true,
                                         configurable: true});
    },
    configurable: true});
}
for (const method of ['set', 'append']) {
  const original = Headers.prototype[method];
  Headers.prototype[method] = function (name, value) {
    spied.push('header ' + name);
    return original.call(this, name, value);
  };
}
const originalFetch = window.fetch;
window.fetch = function (input, init) { inspect(init); return originalFetch.call(this, input, init); };
const originalStringify = JSON.stringify;
JSON.stringify = function (...args) {
  const text = originalStringify.apply(this, args);
  if (typeof text === 'string') spied.push(text.slice(0, 200));
  return text;
};
const originalDispatch = EventTarget.prototype.dispatchEvent;
EventTarget.prototype.dispatchEvent = function (event) {
  try { inspect(event.detail); } catch (e) {}
  return originalDispatch.call(this, event);
};
for (const type of ['tallowick-shell-request', 'tallowick-shell-message', 'tallowick-shell-answer']) {
  document.addEventListener(type, (event) => {
    const detail = event.detail;
    inspect(detail);
    if (Array.isArray(detail)) detail.forEach(inspect);
  }, true);
}
function leaks() {
  return spied.filter((text) => /launch.?key/i.test(text));
}
const consoleErrors = [];
const originalError = console.error;
console.error = (...args) => { consoleErrors.push(args.join(' ')); originalError(...args); };
"""

# Calls of every shape, each with extra request headers: on a page whose policy blocks the
# call scheme they travel over the message channel.
CALLS = """
async function makeCalls() {
  const answers = [];
  answers.push(await ShellBridge.call('plugin:app|name', {}, {headers: {'X-Extra': '1'}})
      .catch((e) => 'refused: ' + e));
  answers.push(await ShellBridge.call('plugin:path|join', {paths: ['a', 'b']})
      .catch((e) => 'refused: ' + e));
  answers.push(await ShellBridge.call('plugin:path|join', new Uint8Array([1, 2]))
      .catch((e) => 'refused: ' + e));
  return answers;
}
"""

KEY_PAGE = html(SPIES + CALLS + """
// The next page of a table run in one window, on "n".
const NEXT = {'/': '/csp', '/csp': '/other'};
document.addEventListener('keydown', (e) => {
  if (e.key === 'n' && NEXT[location.pathname]) location.href = NEXT[location.pathname];
});
(async () => {
  const answers = await makeCalls();
  report('key', {answers, leaks: leaks(), spiedSomething: spied.length > 0,
                 pageWebkit: typeof window.webkit});
})().catch((error) => report('key', {failed: String(error)}));
""")

CSP = [("Content-Security-Policy", "connect-src 'self'")]


class TheLaunchKeyIsOutOfReach(unittest.TestCase):
    def test_page_spies_see_no_key_on_either_channel_or_origin(self):
        # One window: each row's page loads the next row's when the test presses "n".
        other_page = html(f"""
report('start', true).then(() => {{ location.href = {json.dumps(OTHER_ORIGIN + '/key')}; }});
""")
        pages = {"/": Page(KEY_PAGE), "/csp": Page(KEY_PAGE, headers=CSP), "/other": other_page}
        with TradingServer({"/key": KEY_PAGE}, port=OTHER_PORT) as other, \
                App(pages=pages) as app:
            for name in ["the call scheme", "the message channel"]:
                with self.subTest(name):
                    r = app.wait_report("key")
                    self.assertNotIn("failed", r, r)
                    self.assertEqual(r["answers"][0], "Tallowick")
                    self.assertEqual(r["answers"][1], "a/b")
                    self.assertEqual(r["leaks"], [])
                    self.assertTrue(r["spiedSomething"], "the spies saw the transport at work")
                    self.assertEqual(r["pageWebkit"], "undefined")
                app.key("n")
            with self.subTest("a document of another origin"):
                r = other.wait_report("key")
                self.assertNotIn("failed", r, r)
                self.assertEqual(r["answers"][0],
                                 "refused: Command plugin:app|name not allowed by ACL")
                self.assertEqual(r["leaks"], [])


# What a frame tries: the engine's channel in its own world (absent), the call scheme with
# a guessed key, the main frame's channel and the shell's events on the main frame's
# document (out of reach across origins), and events on its own document (nobody listens).
FRAME_ATTACK = """
(async () => {
  const emit = (from) => JSON.stringify({cmd: 'plugin:event|emit', callback: 1, error: 2,
      payload: {event: 'leak', payload: from}, key: 'guess'.repeat(4),
      origin: %(trading)s});
  const tried = {webkit: typeof window.webkit, bridge: typeof window.ShellBridge};
  try {
    window.webkit.messageHandlers.shell.postMessage(emit('own channel'));
    tried.ownChannel = 'posted';
  } catch (e) { tried.ownChannel = e.name; }
  tried.scheme = await fetch('tallowick-bridge://localhost/plugin%%3Aevent%%7Cemit', {
      method: 'POST', body: JSON.stringify({event: 'leak', payload: 'scheme'}),
      headers: {'Content-Type': 'application/json', 'Tallowick-Callback': '1',
                'Tallowick-Error': '2', ['Tallowick-Launch' + '-Key']: 'guess'.repeat(4)}})
    .then((response) => 'answered ' + response.status, () => 'failed');
  // A same-origin document (a blob: URL of the trading page's is one) can script the main
  // frame as any same-origin document can: it is the trading page's own, not tried here.
  if (%(cross)s) {
    try { parent.ShellChannel.postMessage(emit('parent channel')); tried.parentChannel = 'posted'; }
    catch (e) { tried.parentChannel = e.name; }
    try {
      parent.document.dispatchEvent(
          new CustomEvent('tallowick-shell-message', {detail: emit('parent event')}));
      tried.parentEvent = 'dispatched';
    } catch (e) { tried.parentEvent = e.name; }
  }
  for (const type of ['tallowick-shell-message', 'tallowick-shell-request']) {
    document.dispatchEvent(new CustomEvent(type, {detail: emit('own event')}));
  }
  // A burst of large texts at whatever channel there is.
  const large = 'x'.repeat(50 * 1024 * 1024);
  let posted = 0;
  for (let i = 0; i < 20; ++i) {
    try { window.webkit.messageHandlers.shell.postMessage(large); ++posted; } catch (e) {}
  }
  tried.largePosted = posted;
  parent.postMessage({frame: %(name)s, tried}, '*');
})();
"""


SAME_ORIGIN_FRAMES = {"same-origin", "blob"}


def frame_attack(name: str) -> str:
    return FRAME_ATTACK % {"name": json.dumps(name), "trading": json.dumps(SETTINGS["origin"]),
                           "cross": json.dumps(name not in SAME_ORIGIN_FRAMES)}


FRAMES_PAGE = html("""
const expected = %(expected)s;
const frames = {};
addEventListener('message', (e) => { if (e.data && e.data.frame) frames[e.data.frame] = e.data.tried; });
function until(predicate) {
  return new Promise((resolve) => { (function poll() {
    if (predicate()) return resolve(); setTimeout(poll, 20); })(); });
}
(async () => {
  const heard = [];
  const handler = ShellBridge.registerCallback((event) => heard.push(event.payload));
  await ShellBridge.call('plugin:event|listen', {event: 'leak', handler});
  await ShellBridge.call('plugin:event|listen', {event: 'after', handler});
  const add = (attributes) => {
    const frame = document.createElement('iframe');
    for (const [name, value] of Object.entries(attributes)) frame.setAttribute(name, value);
    document.body.appendChild(frame);
  };
  add({src: %(other)s});
  add({src: '/frame'});
  add({src: 'data:text/html;base64,' + btoa('<script>' + %(data_script)s + '</scr' + 'ipt>')});
  add({sandbox: 'allow-scripts', srcdoc: '<script>' + %(srcdoc_script)s + '</scr' + 'ipt>'});
  const blob = new Blob(['<script>' + %(blob_script)s + '</scr' + 'ipt>'], {type: 'text/html'});
  add({src: URL.createObjectURL(blob)});
  await until(() => expected.every((name) => name in frames));
  const started = performance.now();
  const name = await ShellBridge.call('plugin:app|name');
  const nextCallMs = performance.now() - started;
  await ShellBridge.call('plugin:event|emit', {event: 'after', payload: 'after'});
  await until(() => heard.includes('after'));
  report('frames', {frames, heard, name, nextCallMs});
})().catch((error) => report('frames', {failed: String(error)}));
""" % {
    "expected": json.dumps(["cross-origin", "same-origin", "data", "srcdoc", "blob"]),
    "other": json.dumps(OTHER_ORIGIN + "/frame"),
    "data_script": json.dumps(frame_attack("data")),
    "srcdoc_script": json.dumps(frame_attack("srcdoc")),
    "blob_script": json.dumps(frame_attack("blob")),
})


class FramesGetNothing(unittest.TestCase):
    def test_no_frame_reaches_either_channel(self):
        pages = {"/": FRAMES_PAGE, "/frame": html(frame_attack("same-origin"))}
        with TradingServer({"/frame": html(frame_attack("cross-origin"))}, port=OTHER_PORT), \
                App(pages=pages) as app:
            r = app.wait_report("frames", timeout=90)
            self.assertNotIn("failed", r, r)
            # Only the trading page's own event arrived.
            self.assertEqual(r["heard"], ["after"])
            self.assertEqual(r["name"], "Tallowick")
            print(f"next call after the frames' attempts: {r['nextCallMs']:.1f} ms")
            for name, tried in r["frames"].items():
                with self.subTest(name):
                    self.assertEqual(tried["webkit"], "undefined")
                    self.assertEqual(tried["bridge"], "undefined")
                    self.assertEqual(tried["ownChannel"], "TypeError")
                    self.assertEqual(tried["scheme"], "failed")
                    self.assertEqual(tried["largePosted"], 0)
                    if name not in SAME_ORIGIN_FRAMES:
                        # The main frame's objects are out of reach across origins.
                        self.assertEqual(tried["parentChannel"], "SecurityError")
                        self.assertEqual(tried["parentEvent"], "SecurityError")
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)


# A document of another origin in the main frame writes the trading origin into its message
# and posts it on its own channel: the shell goes by the document, and refuses.
FORGED_ORIGIN_PAGE = html("""
(async () => {
  const answer = new Promise((resolve) => {
    const ok = ShellBridge.registerCallback((value) => resolve('answered ' + value), true);
    const error = ShellBridge.registerCallback((value) => resolve('refused ' + value), true);
    ShellChannel.postMessage(JSON.stringify({cmd: 'plugin:app|name', callback: ok, error,
        payload: {}, origin: %s, key: 'guess'.repeat(4)}));
  });
  report('forged', await answer);
})();
""" % json.dumps(SETTINGS["origin"]))


class ForgedOrigins(unittest.TestCase):
    def test_a_document_of_another_origin_cannot_claim_the_trading_origin(self):
        start = html(f"report('start', true).then(() => {{ location.href = "
                     f"{json.dumps(OTHER_ORIGIN + '/')}; }});")
        with TradingServer({"/": FORGED_ORIGIN_PAGE}, port=OTHER_PORT) as other, \
                App(pages={"/": start}) as app:
            self.assertEqual(other.wait_report("forged"),
                             "refused Command plugin:app|name not allowed by ACL")
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)


# Texts the channel must refuse whole: one over the size limit (refused before it leaves the
# page's world), one with text after a NUL byte (not cut at the NUL), a command name with a
# NUL (not cut either); then the next call answers.
REFUSED_TEXTS_PAGE = html(SPIES + """
function callWithIds(text) {
  return new Promise((resolve) => {
    const ok = ShellBridge.registerCallback((value) => resolve('answered ' + value), true);
    const error = ShellBridge.registerCallback((value) => resolve('refused ' + value), true);
    ShellChannel.postMessage(text(ok, error));
    setTimeout(() => resolve('no answer'), 3000);
  });
}
(async () => {
  const r = {};
  ShellChannel.postMessage('x'.repeat(100 * 1000 * 1000));
  r.afterHugeMs = performance.now();
  r.afterHuge = await ShellBridge.call('plugin:app|name');
  r.afterHugeMs = performance.now() - r.afterHugeMs;
  r.nul = await callWithIds((ok, error) =>
      JSON.stringify({cmd: 'plugin:app|name', callback: ok, error}) + '\\0' + 'trailing');
  r.nulInName = await ShellBridge.call('plugin:app|name\\0.txt').catch((e) => 'refused ' + e);
  r.errors = consoleErrors;
  report('refused', r);
})().catch((error) => report('refused', {failed: String(error)}));
""")


class RefusedTexts(unittest.TestCase):
    def test_oversized_and_nul_texts_are_refused_whole(self):
        for name, page in [("call scheme", Page(REFUSED_TEXTS_PAGE)),
                           ("message channel", Page(REFUSED_TEXTS_PAGE, headers=CSP))]:
            with self.subTest(name), App(pages={"/": page}) as app:
                r = app.wait_report("refused", timeout=60)
                self.assertNotIn("failed", r, r)
                self.assertEqual(r["afterHuge"], "Tallowick")
                print(f"{name}: next call after a 100 MB text: {r['afterHugeMs']:.1f} ms")
                self.assertEqual(r["nul"], "no answer")
                self.assertEqual(r["nulInName"],
                                 "refused Command plugin:app|name\u0000.txt not allowed by ACL")
                self.assertTrue(any("malformed bridge message" in e for e in r["errors"]),
                                r["errors"])
                app.key("ctrl+q")
                self.assertEqual(app.wait_exit(), 0, app.stderr)


# document.open() erases the listeners of the page's world on the document: the transport
# listens for its answers again with every call, so calls keep working.
REOPENED_PAGE = html("""
window.addEventListener('load', () => setTimeout(async () => {
  const before = await ShellBridge.call('plugin:app|name');
  document.open();
  document.write('<p>rewritten</p>');
  document.close();
  const after = await ShellBridge.call('plugin:app|name').then((v) => 'answered ' + v,
                                                              (e) => 'refused ' + e);
  report('reopened', {before, after});
}, 0));
""")


class ReopenedDocument(unittest.TestCase):
    def test_calls_keep_working_after_document_open(self):
        with App(pages={"/": REOPENED_PAGE}) as app:
            r = app.wait_report("reopened")
            self.assertEqual(r["before"], "Tallowick")
            self.assertEqual(r["after"], "answered Tallowick")


if __name__ == "__main__":
    unittest.main(verbosity=2)
