"""What the link-routing tests add to the harness:

- `PageChannel`: pages that the test drives while they stay loaded. Every driven page
  registers with the trading server when it starts and then long-polls it for scripts
  to run, so a test can ask the very document it loaded earlier about its state (a
  reloaded or replaced document has a new token and no longer answers).
- `NetworkGuard`: the program's proxy in these tests. It refuses every request and
  records what was asked, so nothing can reach an outside host, and a test can check
  that nothing even tried (a proxied client sends the host name to the proxy instead of
  resolving it).
- `OtherOrigin`: a second local site (plain HTTP, its own port on 127.0.0.1), which is
  neither the trading host nor outside.
- `RoutingSession`: a harness session with all three, for one program run per test
  class.
"""

from __future__ import annotations

import itertools
import json
import os
import socketserver
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from harness import DEFAULT_TIMEOUT, SETTINGS, HarnessError, Page, Request, Session

ORIGIN = SETTINGS["origin"]
POLL_SECONDS = 2.0  # how long the server holds a page's poll before it answers "nothing"

# Runs in every driven page, at the end of its body: registers the document under a
# fresh token, then takes the scripts the test sends, one at a time: acknowledges each,
# runs it and posts back its (awaited) value. Absolute addresses and
# `Access-Control-Allow-Origin`, so pages of other origins can be driven too. Bodies are
# sent as text/plain, which needs no preflight.
#
# A navigation that starts and is then cancelled (a redirect, say) aborts the document's
# fetches in flight, so every awaited request has a time limit and is retried; a script
# stays on offer until the page acknowledges it, and the page runs each script once.
CHANNEL_SCRIPT = """
(() => {
  const channel = %(origin)s + '/channel/';
  const page = crypto.getRandomValues(new Uint32Array(4)).join('-');
  const address = what => channel + what + (what.includes('?') ? '&' : '?') + 'page=' + page;
  const body = value => JSON.stringify(value === undefined ? null : value);
  const pause = () => new Promise(resolve => setTimeout(resolve, 50));
  // Awaited answers. Not keepalive: a keepalive request in flight when a navigation
  // starts may never settle, whatever its signal says.
  const deliver = async (what, value) => {
    for (let attempt = 0; attempt < 100; ++attempt) {
      try {
        const response = await fetch(address(what), {
            method: 'POST', body: body(value), signal: AbortSignal.timeout(5000)});
        if (response.ok) return;
      } catch {}
      await pause();
    }
  };
  // Reports are not awaited, and keepalive lets them outlive the document.
  window.testChannel = {report: (name, value) => fetch(
      address('report?name=' + encodeURIComponent(name)),
      {method: 'POST', keepalive: true, body: body(value)})};
  deliver('ready', {href: location.href});
  const seen = new Set();
  (async () => {
    for (;;) {
      let taken;
      try {
        const response = await fetch(address('next'), {signal: AbortSignal.timeout(%(poll_limit)d)});
        if (response.status !== 200) continue;
        taken = await response.json();
      } catch {
        await pause();
        continue;
      }
      const {id, script} = taken;
      await deliver('ack?id=' + id);
      if (seen.has(id)) continue;
      seen.add(id);
      let value = null, error = null;
      try { value = await (0, eval)(script); } catch (e) { error = String(e); }
      await deliver('result?id=' + id, {value: value === undefined ? null : value, error});
    }
  })();
})();
""" % {"origin": json.dumps(ORIGIN), "poll_limit": (POLL_SECONDS + 3) * 1000}

# Makes an element cover the whole page, so a click in the middle of the window hits it.
FULL_PAGE = "position: fixed; inset: 0; display: block; margin: 0; width: 100%; height: 100%;"


def driven_page(body: str = "", script: str = "", head: str = "") -> str:
    """An HTML page that reports every click that reaches the window (with whether its
    default action was cancelled by then), runs `script`, and joins the channel."""
    return (
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Trading</title>"
        f"<style>html, body {{ margin: 0; height: 100%; }}</style>{head}</head>"
        f"<body>{body}<script>{CHANNEL_SCRIPT}"
        "addEventListener('click', event => testChannel.report('click', "
        "{target: event.target.id || event.target.localName, "
        "defaultPrevented: event.defaultPrevented}));"
        f"{script}</script></body></html>")


# --- Driving pages -------------------------------------------------------------------------

class DrivenPage:
    """One loaded document, by the token it chose when it started."""

    def __init__(self, channel: "PageChannel", token: str, href: str):
        self._channel = channel
        self.token = token
        self.href = href

    def run(self, script: str, timeout: float = DEFAULT_TIMEOUT):
        """Runs `script` (an expression; a promise is awaited) in the page and returns
        its value. Fails if the script throws or the document no longer answers."""
        return self._channel.run(self.token, script, timeout)

    def send(self, script: str, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Hands `script` to the page without waiting for its value: for scripts that
        navigate away."""
        self._channel.send(self.token, script, timeout)

    def wait_report(self, name: str, timeout: float = DEFAULT_TIMEOUT):
        return self._channel.wait_report(self.token, name, timeout)


class PageChannel:

    def __init__(self, server):
        self._condition = threading.Condition()
        self._ready: list[tuple[str, str]] = []
        self._ready_taken = 0
        self._scripts: dict[str, list[tuple[int, str]]] = {}
        self._acknowledged: set[int] = set()
        self._results: dict[int, dict] = {}
        self._reports: dict[tuple[str, str], list] = {}
        self._reports_taken: dict[tuple[str, str], int] = {}
        self._ids = itertools.count(1)
        self._closed = False
        server.pages.update({
            "/channel/ready": self._serve_ready,
            "/channel/next": self._serve_next,
            "/channel/ack": self._serve_ack,
            "/channel/result": self._serve_result,
            "/channel/report": self._serve_report,
        })

    def close(self) -> None:
        with self._condition:
            self._closed = True
            self._condition.notify_all()

    # For tests -------------------------------------------------------------------------
    def wait_ready(self, timeout: float = DEFAULT_TIMEOUT) -> DrivenPage:
        """The next document that started and has not been returned yet."""
        with self._condition:
            if not self._condition.wait_for(lambda: len(self._ready) > self._ready_taken,
                                            timeout):
                raise HarnessError(f"timed out after {timeout:g} s waiting for a page to "
                                   "start")
            token, href = self._ready[self._ready_taken]
            self._ready_taken += 1
        return DrivenPage(self, token, href)

    def started(self) -> list[str]:
        """The addresses of all documents started so far, in order."""
        with self._condition:
            return [href for _, href in self._ready]

    def send(self, token: str, script: str, timeout: float) -> int:
        with self._condition:
            script_id = next(self._ids)
            self._scripts.setdefault(token, []).append((script_id, script))
            self._condition.notify_all()
            if not self._condition.wait_for(lambda: script_id in self._acknowledged, timeout):
                raise HarnessError(f"page {token} did not take a script within {timeout:g} s "
                                   "(has it been replaced?)")
        return script_id

    def run(self, token: str, script: str, timeout: float):
        script_id = self.send(token, script, timeout)
        with self._condition:
            if not self._condition.wait_for(lambda: script_id in self._results, timeout):
                raise HarnessError(f"page {token} did not answer {script!r} within "
                                   f"{timeout:g} s")
            result = self._results.pop(script_id)
        if result.get("error") is not None:
            raise HarnessError(f"{script!r} failed in the page: {result['error']}")
        return result.get("value")

    def wait_report(self, token: str, name: str, timeout: float):
        key = (token, name)
        with self._condition:
            taken = self._reports_taken.get(key, 0)
            if not self._condition.wait_for(lambda: len(self._reports.get(key, [])) > taken,
                                            timeout):
                raise HarnessError(f"timed out after {timeout:g} s waiting for report "
                                   f"'{name}' of page {token}")
            self._reports_taken[key] = taken + 1
            return self._reports[key][taken]

    # Served to pages ---------------------------------------------------------------------
    @staticmethod
    def _query(request: Request) -> dict[str, str]:
        query = urllib.parse.urlsplit(request.path).query
        return {key: values[0] for key, values in urllib.parse.parse_qs(query).items()}

    @staticmethod
    def _answer(status: int = 204, body: str = "") -> Page:
        return Page(body, "application/json", status,
                    headers=[("Access-Control-Allow-Origin", "*")])

    @staticmethod
    def _value(request: Request):
        return json.loads(request.body.decode("utf-8") or "null")

    def _serve_ready(self, request: Request) -> Page:
        token = self._query(request)["page"]
        with self._condition:
            if all(token != seen for seen, _ in self._ready):  # a retried post counts once
                self._ready.append((token, self._value(request)["href"]))
                self._condition.notify_all()
        return self._answer()

    def _serve_next(self, request: Request) -> Page:
        # The first script not yet acknowledged: a poll the page has given up on may
        # have taken it into a closed connection.
        token = self._query(request)["page"]
        with self._condition:
            self._condition.wait_for(lambda: self._closed or self._scripts.get(token),
                                     POLL_SECONDS)
            waiting = self._scripts.get(token)
            if self._closed or not waiting:
                return self._answer()
            script_id, script = waiting[0]
        return self._answer(200, json.dumps({"id": script_id, "script": script}))

    def _serve_ack(self, request: Request) -> Page:
        query = self._query(request)
        script_id = int(query["id"])
        with self._condition:
            waiting = self._scripts.get(query["page"], [])
            waiting[:] = [entry for entry in waiting if entry[0] != script_id]
            self._acknowledged.add(script_id)
            self._condition.notify_all()
        return self._answer()

    def _serve_result(self, request: Request) -> Page:
        script_id = int(self._query(request)["id"])
        with self._condition:
            self._results[script_id] = self._value(request)
            self._condition.notify_all()
        return self._answer()

    def _serve_report(self, request: Request) -> Page:
        query = self._query(request)
        with self._condition:
            self._reports.setdefault((query["page"], query["name"]), []).append(
                self._value(request))
            self._condition.notify_all()
        return self._answer()


# --- The network guard -----------------------------------------------------------------------

class NetworkGuard:
    """An HTTP proxy on 127.0.0.1 that forwards nothing: each request is recorded (its
    request line, e.g. "CONNECT x.com:443 HTTP/1.1") and answered 403."""

    def __init__(self):
        self._lock = threading.Lock()
        self._requests: list[str] = []
        guard = self

        class Handler(socketserver.StreamRequestHandler):
            def handle(self):
                line = self.rfile.readline(8192).decode("latin-1").strip()
                with guard._lock:
                    guard._requests.append(line)
                self.wfile.write(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n"
                                 b"Connection: close\r\n\r\n")

        class Server(socketserver.ThreadingTCPServer):
            daemon_threads = True
            allow_reuse_address = True

            def handle_error(self, request, client_address):
                pass

        self._server = Server(("127.0.0.1", 0), Handler)
        self.address = "http://127.0.0.1:%d" % self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever,
                                        name="network-guard", daemon=True)
        self._thread.start()

    def requests(self) -> list[str]:
        with self._lock:
            return list(self._requests)

    def env(self) -> dict[str, str]:
        """Proxy settings for the program: everything but the local servers goes here."""
        env = {}
        for name in ("http_proxy", "https_proxy", "ftp_proxy", "all_proxy"):
            env[name] = env[name.upper()] = self.address
        env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1,localhost"
        return env

    def close(self) -> None:
        self._server.shutdown()
        self._server.server_close()
        self._thread.join()


# --- A second local origin -------------------------------------------------------------------

class OtherOrigin:
    """Serves `pages` over plain HTTP on 127.0.0.1 at a port of its own, and records the
    paths asked for.

    A path in `held` is a transfer that never completes: the server sends its headers and
    the first part of the body, then holds the connection open until the client drops it
    or HOLD_SECONDS pass, and records which came first ("dropped" or "held"). A client
    that cancels the transfer drops it at once."""

    HOLD_SECONDS = 20.0

    def __init__(self, pages: dict[str, str], held: dict[str, bytes] | None = None):
        self.pages = dict(pages)
        self.held = dict(held or {})
        self._condition = threading.Condition()
        self._paths: list[str] = []
        self._held_outcomes: dict[str, str] = {}
        origin = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                path = self.path.split("?", 1)[0]
                with origin._condition:
                    origin._paths.append(self.path)
                if path in origin.held:
                    origin._hold(self, path)
                    return
                page = origin.pages.get(path)
                body = (page or "not found").encode("utf-8")
                self.send_response(200 if page else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8" if page
                                 else "text/plain")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        class Server(ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                pass

        self._server = Server(("127.0.0.1", 0), Handler)
        self.origin = "http://127.0.0.1:%d" % self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever,
                                        name="other-origin", daemon=True)
        self._thread.start()

    def _hold(self, handler: BaseHTTPRequestHandler, path: str) -> None:
        first_part = self.held[path]
        handler.close_connection = True
        try:
            handler.send_response(200)
            handler.send_header("Content-Type", "text/plain")
            handler.send_header("Content-Length", str(len(first_part) * 16))
            handler.send_header("Cache-Control", "no-store")
            handler.end_headers()
            handler.wfile.write(first_part)
            handler.wfile.flush()
            handler.connection.settimeout(self.HOLD_SECONDS)
            outcome = "held" if handler.connection.recv(1) else "dropped"
        except TimeoutError:
            outcome = "held"
        except OSError:  # reset or closed while we were still sending
            outcome = "dropped"
        with self._condition:
            self._held_outcomes[path] = outcome
            self._condition.notify_all()

    def wait_held(self, path: str, timeout: float = DEFAULT_TIMEOUT) -> str:
        """How the held transfer of `path` ended: "dropped" by the client, or "held"."""
        with self._condition:
            if not self._condition.wait_for(lambda: path in self._held_outcomes, timeout):
                raise HarnessError(f"timed out after {timeout:g} s waiting for the transfer "
                                   f"of {path} to end")
            return self._held_outcomes[path]

    def paths(self) -> list[str]:
        with self._condition:
            return list(self._paths)

    def close(self) -> None:
        self._server.shutdown()
        self._server.server_close()
        self._thread.join()


# --- The session -------------------------------------------------------------------------------

class RoutingSession(Session):
    """A harness session whose program runs behind the network guard, with a page channel
    on the trading server and a second local origin."""

    def __init__(self, pages: dict | None = None, other_pages: dict[str, str] | None = None,
                 other_held: dict[str, bytes] | None = None):
        self.guard = NetworkGuard()
        self.other = None
        try:
            self.other = OtherOrigin(other_pages or {}, other_held)
            super().__init__(pages)
            self.channel = PageChannel(self.server)
        except BaseException:
            self._close_extras()
            raise

    def env(self) -> dict[str, str]:
        return {**super().env(), **self.guard.env()}

    def windows(self, app) -> list[str]:
        """The program's visible windows."""
        return self.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                str(app.process.pid), check=False).split()

    def files_containing(self, payload: bytes) -> list[Path]:
        """Every file under the temporary HOME whose content includes `payload`."""
        found = []
        for directory, _, names in os.walk(self.home):
            for name in names:
                path = Path(directory) / name
                try:
                    if payload in path.read_bytes():
                        found.append(path)
                except OSError:
                    pass  # sockets, vanished files
        return found

    def _close_extras(self) -> None:
        if getattr(self, "_extras_closed", False):
            return
        self._extras_closed = True
        if getattr(self, "channel", None):
            self.channel.close()
        if self.other:
            self.other.close()
        self.guard.close()

    def close(self) -> None:
        self._close_extras()
        super().close()


def click_middle(app) -> None:
    """A real click (XTEST) in the middle of the window, where the page is."""
    geometry = app.geometry()
    app.click(geometry["width"] // 2, geometry["height"] // 2)
