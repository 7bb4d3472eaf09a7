"""Website data persists across runs in the application's own directories, so a login on
the trading site survives a restart, however the previous run ended."""

import signal
import unittest

from harness import Page, Request, Session, html

IDENTIFIER = "com.tallowick.desktop"  # the application directories' name

# Reports what survived from an earlier run, then stores a login the way sites do: a
# lasting cookie from script, one from the server (HttpOnly, so only the server sees it
# come back), a session cookie, and a local-storage value.
LOGIN_PAGE = html("""
    report('found', {cookies: document.cookie, token: localStorage.getItem('token')})
      .then(() => {
        document.cookie = 'script_login=alice; max-age=86400; path=/; secure';
        document.cookie = 'session_only=1; path=/; secure';
        localStorage.setItem('token', 'token-123');
        return report('stored', document.cookie);
      });
""")


def login_page(request: Request) -> Page:
    page = Page(LOGIN_PAGE)
    if "server_login=" not in request.headers.get("Cookie", ""):
        page.headers.append(
            ("Set-Cookie", "server_login=bob; Max-Age=86400; Path=/; Secure; HttpOnly"))
    return page


def cookies_of(request: Request) -> set[str]:
    header = request.headers.get("Cookie", "")
    return {part.strip() for part in header.split(";") if part.strip()}


class LoginSurvivesRestart(unittest.TestCase):
    ENDINGS = [
        ("Ctrl+Q", lambda app: app.key("ctrl+q")),
        ("closing the window", lambda app: app.request_close()),
        ("SIGTERM", lambda app: app.process.send_signal(signal.SIGTERM)),
    ]

    def test_cookies_and_local_storage_survive(self):
        for name, end in self.ENDINGS:
            with self.subTest(ended_by=name), Session(pages={"/": login_page}) as session:
                with session.launch() as first:
                    self.assertEqual(first.wait_report("found"), {"cookies": "", "token": None})
                    first.wait_report("stored")
                    end(first)
                    self.assertEqual(first.wait_exit(), 0, first.stderr)

                with session.launch() as second:
                    found = second.wait_report("found")
                    self.assertEqual(found["token"], "token-123")
                    self.assertEqual(found["cookies"], "script_login=alice")
                    # The server's cookie comes back too; the session cookie does not.
                    again = session.server.requests_for("/")[-1]
                    self.assertEqual(cookies_of(again), {"script_login=alice",
                                                         "server_login=bob"})
                    second.key("ctrl+q")
                    self.assertEqual(second.wait_exit(), 0, second.stderr)

                # All of it lives in the application's data directory, none in WebKit's
                # default one.
                app_data = session.data_dir / IDENTIFIER
                self.assertTrue((app_data / "cookies.sqlite").is_file())
                self.assertTrue(list(app_data.glob("storage/*/*/LocalStorage/*.sqlite3")))
                self.assertFalse((session.data_dir / "webkitgtk-6.0").exists())


if __name__ == "__main__":
    unittest.main()
