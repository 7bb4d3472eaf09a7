"""The test build trusts exactly the test server's certificate, and only for the trading
host: another certificate on the same host is refused like any unknown one."""

import json
import unittest

from harness import SETTINGS, App, TradingServer, html

PING = {"/ping": "pong"}


def probe_page(origins: dict[str, str]) -> str:
    # An opaque (no-cors) fetch settles once TLS and HTTP succeed, and fails on a TLS error.
    return html(f"""
        const origins = {json.dumps(origins)};
        Promise.all(Object.entries(origins).map(([name, origin]) =>
            fetch(origin + '/ping', {{mode: 'no-cors'}})
              .then(() => [name, 'loaded'], error => [name, 'refused'])))
          .then(results => report('probes', Object.fromEntries(results)));
    """)


class TestCertificateTrust(unittest.TestCase):
    def test_only_the_test_certificate_is_trusted(self):
        # Ports that the kernel picks: beside the trading origin's, each its own.
        with TradingServer(PING, port=0) as same_certificate, \
                TradingServer(PING, port=0,
                              certificate=SETTINGS["untrusted_certificate"],
                              private_key=SETTINGS["untrusted_private_key"]) as other:
            origins = {"same certificate, other port": same_certificate.origin,
                       "other certificate": other.origin}
            with App(pages={"/": probe_page(origins)}) as app:
                self.assertEqual(app.wait_report("probes"),
                                 {"same certificate, other port": "loaded",
                                  "other certificate": "refused"})
                self.assertEqual(len(same_certificate.requests_for("/ping")), 1)
                self.assertEqual(other.requests, [])


if __name__ == "__main__":
    unittest.main()
