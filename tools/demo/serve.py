#!/usr/bin/env python3
"""The demo's stand-in for the trading site: serves tools/demo/site/ over HTTPS on
127.0.0.1 and records what the page reports.

    serve.py --port 47500 --certificate cert.pem --key key.pem --reports reports.jsonl

A page reports with a POST to /report/<name> whose body is JSON; each report becomes one
line {"name": ..., "value": ...} of the reports file, so the demo driver can follow the
page. Only files inside site/ are served; nothing else is read or written.
"""

from __future__ import annotations

import argparse
import http.server
import json
import mimetypes
import ssl
import threading
import urllib.parse
from pathlib import Path

SITE = Path(__file__).resolve().parent / "site"
MAX_REPORT = 64 * 1024


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "TallowickDemo"
    reports_path: Path
    reports_lock = threading.Lock()

    def do_GET(self) -> None:
        path = urllib.parse.urlsplit(self.path).path
        if path.endswith("/"):
            path += "index.html"
        relative = Path(urllib.parse.unquote(path).lstrip("/"))
        target = (SITE / relative).resolve()
        if SITE not in target.parents or not target.is_file():
            self.send_error(404)
            return
        body = target.read_bytes()
        self.send_response(200)
        self.send_header("Content-Type", mimetypes.guess_type(target.name)[0] or "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self) -> None:
        path = urllib.parse.urlsplit(self.path).path
        length = int(self.headers.get("Content-Length") or 0)
        if not path.startswith("/report/") or not 0 <= length <= MAX_REPORT:
            self.send_error(404)
            return
        try:
            value = json.loads(self.rfile.read(length) or b"null")
        except ValueError:
            self.send_error(400)
            return
        name = urllib.parse.unquote(path[len("/report/"):])
        line = json.dumps({"name": name, "value": value}) + "\n"
        with self.reports_lock, open(self.reports_path, "a", encoding="utf-8") as file:
            file.write(line)
        self.send_response(204)
        self.end_headers()

    def log_message(self, format: str, *args) -> None:  # noqa: A002 - the base class's name
        pass


class Server(http.server.ThreadingHTTPServer):
    """Accepts plain connections and does each TLS handshake in its connection's thread,
    so a slow or broken client never holds up the others."""

    daemon_threads = True

    def __init__(self, address, context: ssl.SSLContext):
        super().__init__(address, Handler)
        self.context = context

    def finish_request(self, request, client_address) -> None:
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        super().finish_request(request, client_address)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--certificate", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--reports", required=True)
    options = parser.parse_args()
    Handler.reports_path = Path(options.reports)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.certificate, options.key)
    with Server(("127.0.0.1", options.port), context) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
