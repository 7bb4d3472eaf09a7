"""Website data persists across runs in the application's own directories, so a login on
the trading site survives a restart, however the previous run ended."""

import os
import signal
import stat
import unittest
from pathlib import Path

from harness import DEFAULT_TIMEOUT, Page, Request, Session, html, wait_until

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


# --- Privacy ---------------------------------------------------------------------------------

# A login as above, and IndexedDB as well: every kind of store the engine writes.
PRIVATE_PAGE = html("""
    report('found', {cookies: document.cookie, token: localStorage.getItem('token')})
      .then(() => new Promise((resolve, reject) => {
        document.cookie = 'script_login=alice; max-age=86400; path=/; secure';
        localStorage.setItem('token', 'token-123');
        const opening = indexedDB.open('trading', 1);
        opening.onupgradeneeded = () => opening.result.createObjectStore('orders');
        opening.onsuccess = () => {
          const transaction = opening.result.transaction('orders', 'readwrite');
          transaction.objectStore('orders').put({id: 1}, 1);
          transaction.oncomplete = resolve;
          transaction.onerror = reject;
        };
        opening.onerror = reject;
      }))
      .then(() => report('stored', document.cookie), error => report('stored', String(error)));
""")


def not_private(root: Path) -> list[str]:
    """Entries at or under `root` whose mode is not private: a directory other than 0700,
    anything else (links aside) other than 0600. Each as "mode path"."""
    found = []
    entries = [root] + sorted(root.rglob("*"))
    for path in entries:
        mode = path.lstat().st_mode
        if stat.S_ISLNK(mode):
            continue
        wanted = 0o700 if stat.S_ISDIR(mode) else 0o600
        if stat.S_IMODE(mode) != wanted:
            found.append(f"{stat.S_IMODE(mode):04o} {path.relative_to(root.parent)}")
    return found


def loosen(root: Path) -> None:
    """Gives `root` and everything in it the modes an earlier version left (0755
    directories, 0644 files), without the inherited access lists of this one."""
    for path in [root] + list(root.rglob("*")):
        if path.is_symlink():
            continue
        if path.is_dir():
            try:
                os.removexattr(path, "system.posix_acl_default")
            except OSError:
                pass  # none there
            path.chmod(0o755)
        else:
            path.chmod(0o644)


class WebsiteDataIsPrivate(unittest.TestCase):
    """Under the usual umask (022) the engine's processes would make everything readable
    by every user of the computer; the program keeps its directories and everything in
    them to their owner."""

    def setUp(self):
        previous = os.umask(0o022)  # inherited by the program and its engine
        self.addCleanup(os.umask, previous)

    def directories(self, session: Session) -> list[Path]:
        return [session.data_dir / IDENTIFIER, session.cache_dir / IDENTIFIER]

    def assert_private(self, session: Session, when: str) -> None:
        for root in self.directories(session):
            self.assertTrue(root.is_dir(), root)
            self.assertEqual(not_private(root), [], f"{when}: entries others can reach")

    def run_once(self, session: Session, expected_found: dict) -> None:
        with session.launch() as app:
            self.assertEqual(app.wait_report("found"), expected_found)
            self.assertEqual(app.wait_report("stored"), "script_login=alice")
            self.assert_private(session, "while running")
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr)
            self.assertNotIn("could not make website data private", app.stderr)
        self.assert_private(session, "after exit")

    def test_first_start_and_restart_keep_everything_private(self):
        with Session(pages={"/": PRIVATE_PAGE}) as session:
            self.run_once(session, {"cookies": "", "token": None})
            # The engine made the stores the page asked for, and the cookie database is
            # where the engine keeps cookies.
            data = session.data_dir / IDENTIFIER
            self.assertTrue(list(data.glob("storage/*/*/LocalStorage/*.sqlite3")))
            self.assertTrue(list(data.glob("storage/*/*/IndexedDB/*/*.sqlite3")))
            self.assertGreater((data / "cookies.sqlite").stat().st_size, 0)

            self.run_once(session, {"cookies": "script_login=alice", "token": "token-123"})

    def test_an_earlier_versions_open_directories_are_tightened_and_keep_the_login(self):
        with Session(pages={"/": PRIVATE_PAGE}) as session:
            self.run_once(session, {"cookies": "", "token": None})
            for root in self.directories(session):
                loosen(root)
                self.assertNotEqual(not_private(root), [])

            # Tightened before the engine starts, and what it makes in the old
            # directories is private too; the login is still there.
            self.run_once(session, {"cookies": "script_login=alice", "token": "token-123"})

    def test_a_symbolic_link_in_place_of_the_data_directory_is_not_followed(self):
        with Session(pages={"/": PRIVATE_PAGE}) as session:
            elsewhere = session.home / "elsewhere"
            elsewhere.mkdir(mode=0o755)
            (elsewhere / "file").write_text("someone's", encoding="utf-8")
            (elsewhere / "file").chmod(0o644)
            session.data_dir.mkdir(parents=True, exist_ok=True)
            (session.data_dir / IDENTIFIER).symlink_to(elsewhere)

            with session.launch(wait_for_window=False) as app:
                self.assertEqual(app.wait_exit(), -signal.SIGABRT, app.stderr)
                self.assertIn("Failed to setup app", app.stderr)
                self.assertIn("is a symbolic link", app.stderr)
            self.assertEqual(stat.S_IMODE(elsewhere.stat().st_mode), 0o755)
            self.assertEqual(stat.S_IMODE((elsewhere / "file").stat().st_mode), 0o644)
            self.assertEqual(session.visible_windows(), [])
            self.assertEqual(session.server.requests_for("/"), [])


if __name__ == "__main__":
    unittest.main()


# A script the document loads, as a front end's bundle; its text carries a marker to find
# it in the disk cache.
BUNDLE_MARKER = "bundle-marker-5c1e9a"
BUNDLE = f"report('ran', '{BUNDLE_MARKER}');\n" + "// padding\n" * 2000
BUNDLE_ETAG = '"bundle-1"'


class DiskCacheServesLaterStarts(unittest.TestCase):
    """The persistent session's disk cache keeps a script across restarts and serves it
    as its response's headers allow: unasked while fresh, revalidated when it must be,
    and fetched again when it may not be stored."""

    # name, the script's headers, whether the later start asks for it (and if so, with
    # the stored ETag)
    CASES = [
        ("fresh for an hour", [("Cache-Control", "max-age=3600")], None),
        ("revalidated every time", [("Cache-Control", "no-cache"), ("ETag", BUNDLE_ETAG)],
         BUNDLE_ETAG),
        ("never stored", [("Cache-Control", "no-store")], ""),
    ]

    def test_a_later_start_reuses_the_cached_script(self):
        for name, headers, asked_with in self.CASES:
            def bundle(request: Request, headers=headers) -> Page:
                etag = dict(headers).get("ETag")
                if etag is not None and etag == request.headers.get("If-None-Match"):
                    return Page(status=304, headers=headers)
                return Page(BUNDLE, "text/javascript", headers=headers)

            pages = {"/": html(body="<script src='/bundle.js'></script>"),
                     "/bundle.js": bundle}
            with self.subTest(name), Session(pages=pages) as session:
                with session.launch() as app:
                    self.assertEqual(app.wait_report("ran"), BUNDLE_MARKER)
                    if "no-store" not in dict(headers).get("Cache-Control", ""):
                        wait_until(lambda: self.cached(session), DEFAULT_TIMEOUT,
                                   "the script in the disk cache")
                    app.key("ctrl+q")
                    self.assertEqual(app.wait_exit(), 0, app.stderr)
                first = len(session.server.requests_for("/bundle.js"))
                self.assertEqual(first, 1)

                with session.launch() as app:
                    self.assertEqual(app.wait_report("ran"), BUNDLE_MARKER)
                    # The document is never cached: once it is back, so is every request
                    # the script would have made.
                    self.assertEqual(len(session.server.requests_for("/")), 2)
                later = session.server.requests_for("/bundle.js")[first:]
                if asked_with is None:
                    self.assertEqual(later, [])
                else:
                    self.assertEqual(len(later), 1)
                    self.assertEqual(later[0].headers.get("If-None-Match", ""), asked_with)

    @staticmethod
    def cached(session: Session) -> bool:
        directory = session.cache_dir / IDENTIFIER
        for path in directory.rglob("*"):
            try:
                if path.is_file() and BUNDLE_MARKER.encode() in path.read_bytes():
                    return True
            except OSError:
                continue  # being written or removed
        return False
