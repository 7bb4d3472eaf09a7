"""Link routing in the real window: outside sites go to the URL opener while the trading
page stays exactly as it was; "_blank" links load in the window; downloads save nothing;
nothing opens a second window; and nothing ever reaches an outside host (beyond the
connection the engine may open to a host that the system browser is handed).

Each test class runs the program once, behind the network guard, and moves the window
from case page to case page through the page channel (link_routing_fixture.py).
"""

import json
import os
import stat
import unittest
import urllib.parse
from pathlib import Path

from harness import DEFAULT_TIMEOUT, SETTINGS, Page, wait_until
from link_routing_fixture import ORIGIN, FULL_PAGE, RoutingSession, click_middle, driven_page

# The page's state as a test compares it before and after: the document's address, its
# session history, a value typed into it and a script variable. A reloaded or replaced
# document would not answer at all (it would be another channel token).
NOTE = "kept"
STATE = ("({href: location.href, history: history.length,"
         " note: document.getElementById('note').value, marker: window.marker})")
SET_STATE = f"document.getElementById('note').value = {json.dumps(NOTE)}; window.marker = 42"
NOTE_FIELD = "<input id='note'>"


def full_page_link(attributes: str) -> str:
    return f"<a id='link' {attributes} style='{FULL_PAGE}'>link</a>"


class RoutingCase(unittest.TestCase):
    """One program run for the class; each test opens its own case page."""

    PAGES: dict = {}
    OTHER_PAGES: dict[str, str] = {}
    OTHER_HELD: dict[str, bytes] = {}

    @classmethod
    def setUpClass(cls):
        pages = {"/": driven_page("<p>start</p>"), "/settled": driven_page("<p>settled</p>")}
        cls.session = RoutingSession({**pages, **cls.PAGES}, cls.OTHER_PAGES, cls.OTHER_HELD)
        try:
            cls.app = cls.session.launch()
            cls.current = cls.session.channel.wait_ready()
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.app.close()
        cls.session.close()

    def setUp(self):
        self.session.opener.reset()
        self.mark()

    def mark(self):
        """Starts a new case: what went out before it is not held against it."""
        self.guard_seen = len(self.session.guard.requests())

    def tearDown(self):
        self.session.opener.reset()

    @property
    def channel(self):
        return self.session.channel

    @property
    def opener(self):
        return self.session.opener

    def open(self, address: str, setup: str = ""):
        """Moves the window to `address` (a path on the trading server or an absolute
        address) and returns the new document, after running `setup` in it."""
        absolute = ORIGIN + address if address.startswith("/") else address
        type(self).current.send(f"location.href = {json.dumps(absolute)}")
        page = self.channel.wait_ready()
        type(self).current = page
        self.assertEqual(page.href, absolute)
        if setup:
            page.run(setup)
        return page

    def settle(self):
        """Moves the window to a fresh page. The engine decides navigations in the order
        the page starts them, so once this page is up every earlier decision has been
        made (and every opener a decision called for has been started)."""
        self.open("/settled")

    def started_since(self, count: int) -> list[str]:
        return self.channel.started()[count:]

    # Hosts of the addresses handed to the opener so far in this run.
    handed_hosts: set[str] = set()

    def assert_nothing_else_happened(self):
        # The engine may open a connection to a clicked link's host while the navigation
        # awaits its decision, even when the link (or one clicked earlier) goes to the
        # system browser, which contacts that host anyway: such a connection, and no
        # request, is all that may go out.
        type(self).handed_hosts = self.handed_hosts | {
            urllib.parse.urlsplit(address).hostname
            for call in self.opener.calls() for address in call}
        preconnects = {f"CONNECT {host}:443 HTTP/1.1" for host in self.handed_hosts}
        self.assertEqual([request for request in self.session.guard.requests()[self.guard_seen:]
                          if request not in preconnects], [],
                         "something tried to reach the network")
        self.assertEqual(len(self.session.windows(self.app)), 1)
        self.assertTrue(self.app.running())


class OutsideSitesGoToTheOpener(RoutingCase):
    PAGES = {
        "/redirect-out": Page(status=302, headers=[
            ("Location", "https://docs.pursa.io/wallet?step=2")]),
    }

    # name, case page body, how the navigation starts ("click" in the middle of the
    # window, or a script run in the page), what the opener gets.
    CASES = [
        ("link click",
         full_page_link("href='https://X.com/Trade/Pair?q=1#top'"),
         "click", "https://x.com/Trade/Pair?q=1#top"),
        ("form submission",
         "<form action='https://x.com/search' method='get'>"
         "<input type='hidden' name='q' value='a b&c'>"
         f"<button id='submit' style='{FULL_PAGE}'>search</button></form>",
         "click", "https://x.com/search?q=a+b%26c"),
        ("script assignment of the location",
         "", "location.href = 'https://TWITTER.com:443/a b'", "https://twitter.com/a%20b"),
        ("server redirect",
         full_page_link("href='/redirect-out'"),
         "click", "https://docs.pursa.io/wallet?step=2"),
        ("_blank link, turned into a navigation of the page",
         full_page_link("target='_blank' href='https://play.google.com/store/apps?id=1'"),
         "click", "https://play.google.com/store/apps?id=1"),
        ("_blank link, clicked on an element inside it",
         "<a target='_blank' href='https://apps.apple.com/app/id1'>"
         f"<span id='inner' style='{FULL_PAGE}'>inner</span></a>",
         "click", "https://apps.apple.com/app/id1"),
        # Not retargeted (the letter case differs): the engine asks to open a new window,
        # and that request is decided by the address like any other.
        ("new-window link left to the engine",
         full_page_link("target='_BLANK' href='https://brindlexdex.gitbook.io/docs/fees'"),
         "click", "https://brindlexdex.gitbook.io/docs/fees"),
        # Sub-frames do not get the page script: the engine's new-window request again.
        ("_blank link inside a sub-frame",
         "<iframe style='" + FULL_PAGE + "border: 0' srcdoc=\"<a target='_blank' "
         "href='https://explorer.brindlexdex.com/tx/1' style='display: block; "
         "height: 100vh'>explorer</a>\"></iframe>",
         "click", "https://explorer.brindlexdex.com/tx/1"),
        # The page script leaves forms alone: the engine's new-window request again.
        ("form aimed at a new window",
         "<form action='https://docs.spanlinks.xyz/bridge' target='_blank'>"
         f"<button id='submit' style='{FULL_PAGE}'>bridge</button></form>",
         "click", "https://docs.spanlinks.xyz/bridge?"),
        # The engine honours a download attribute only for same-origin addresses, so
        # this is an ordinary link to an outside site.
        ("download link to an outside site",
         full_page_link("download href='https://x.com/statement.csv'"),
         "click", "https://x.com/statement.csv"),
    ]

    def test_first_load_starts_no_opener(self):
        self.assertEqual(self.channel.started()[0], ORIGIN + "/")
        self.opener.assert_none_started(self.app)
        self.assert_nothing_else_happened()

    def test_the_opener_gets_the_address_once_and_the_page_stays(self):
        for index, (name, body, action, expected) in enumerate(self.CASES):
            with self.subTest(name):
                self.opener.reset()
                self.mark()
                path = f"/case/outside/{index}"
                self.session.server.pages[path] = driven_page(NOTE_FIELD + body)
                page = self.open(path, SET_STATE)
                before = page.run(STATE)
                self.assertEqual((before["note"], before["marker"]), (NOTE, 42))
                documents = len(self.channel.started())

                if action == "click":
                    click_middle(self.app)
                else:
                    page.send(action)
                self.assertEqual(self.opener.wait_calls(1), [[expected]])
                self.assertEqual(page.run(STATE), before)

                self.settle()
                self.assertEqual(self.opener.calls(), [[expected]])
                self.assertEqual(self.started_since(documents), [ORIGIN + "/settled"])
                self.assert_nothing_else_happened()
                if name == "server redirect":
                    # Decided when the engine follows the redirect: the first address
                    # was loaded from the trading server.
                    self.assertEqual(len(self.session.server.requests_for("/redirect-out")), 1)

    def test_a_sub_frame_on_an_outside_site_goes_to_the_opener_without_a_click(self):
        path = "/case/outside-frame"
        self.session.server.pages[path] = driven_page(
            "<iframe id='frame' src='https://arbiscan.io/tx/0x1?a=b#c'></iframe>")
        page = self.open(path)
        self.assertEqual(self.opener.wait_calls(1), [["https://arbiscan.io/tx/0x1?a=b#c"]])
        # The frame keeps its initial empty document; the page is the one that started.
        self.assertEqual(page.run("document.getElementById('frame').contentWindow.location.href"),
                         "about:blank")
        self.assertEqual(page.run("location.href"), ORIGIN + path)
        self.settle()
        self.assertEqual(len(self.opener.calls()), 1)
        self.assert_nothing_else_happened()


class OpenerFailures(RoutingCase):
    """Whatever becomes of the opener, the navigation is cancelled and nothing shows."""

    TARGET = "https://x.com/status/1"

    def hide_opener(self):
        program = Path(SETTINGS["opener"]["program"])
        hidden = program.with_name(program.name + ".hidden")
        program.rename(hidden)
        self.addCleanup(hidden.rename, program)

    def make_opener_unexecutable(self):
        program = Path(SETTINGS["opener"]["program"])
        mode = program.stat().st_mode
        program.chmod(mode & ~(stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH))
        self.addCleanup(program.chmod, mode)

    def check_cancelled(self, prepare, expected_calls):
        prepare()
        path = f"/case/failure/{self._testMethodName}"
        self.session.server.pages[path] = driven_page(
            NOTE_FIELD + full_page_link(f"href='{self.TARGET}'"))
        page = self.open(path, SET_STATE)
        before = page.run(STATE)
        documents = len(self.channel.started())

        click_middle(self.app)
        self.assertEqual(page.wait_report("click"), {"target": "link", "defaultPrevented": False})
        if expected_calls:
            self.opener.wait_calls(len(expected_calls))
        self.assertEqual(page.run(STATE), before)

        self.settle()
        if expected_calls:
            self.assertEqual(self.opener.calls(), expected_calls)
        else:
            self.opener.assert_none_started(self.app)
        self.assertEqual(self.started_since(documents), [ORIGIN + "/settled"])
        self.assert_nothing_else_happened()

    def test_opener_exiting_with_a_failure_status(self):
        self.check_cancelled(lambda: self.opener.set_status(7), [[self.TARGET]])

    def test_opener_missing(self):
        self.check_cancelled(self.hide_opener, [])

    def test_opener_not_executable(self):
        # No execute bit at all: not even root may run it.
        self.check_cancelled(self.make_opener_unexecutable, [])


class NonWebAddressesOfOutsideSitesGoNowhere(RoutingCase):
    """An outside host under any scheme but http and https: the opener would hand the
    address to a file manager (a network share), a file-transfer program or whatever
    claims the scheme. The navigation is cancelled, nothing starts, the page stays, and
    nothing contacts the host, not even the engine's connection ahead of the decision
    (which the guard would see, as PreconnectHints shows)."""

    CASES = [
        ("file share", "file://x.com/etc/passwd"),
        ("ftp", "ftp://x.com/"),
        ("smb share", "smb://x.com/s"),
        ("custom scheme", "foo://x.com/"),
    ]

    def test_link_starts_no_opener_and_the_page_stays(self):
        for name, href in self.CASES:
            with self.subTest(name):
                self.opener.reset()
                self.mark()
                path = "/case/non-web/" + name.replace(" ", "-")
                self.session.server.pages[path] = driven_page(
                    NOTE_FIELD + full_page_link(f"href='{href}'"))
                page = self.open(path, SET_STATE)
                before = page.run(STATE)
                documents = len(self.channel.started())

                click_middle(self.app)
                self.assertEqual(page.wait_report("click"),
                                 {"target": "link", "defaultPrevented": False})
                self.assertEqual(page.run(STATE), before)

                self.settle()
                self.opener.assert_none_started(self.app)
                self.assertEqual(self.started_since(documents), [ORIGIN + "/settled"])
                self.assert_nothing_else_happened()


class PreconnectHints(RoutingCase):
    """A page's rel="preconnect" hint opens a connection to its host before any request
    (through the guard here: a connection asked for, and no request made)."""

    def test_the_hint_connects_and_requests_nothing(self):
        self.session.server.pages["/case/preconnect-hint"] = driven_page(
            "<p>hint</p>", head="<link rel='preconnect' href='https://api.x.com'>")
        self.open("/case/preconnect-hint")
        wait_until(lambda: self.session.guard.requests()[self.guard_seen:], DEFAULT_TIMEOUT,
                   "the hint's connection")
        self.settle()
        self.assertEqual(set(self.session.guard.requests()[self.guard_seen:]),
                         {"CONNECT api.x.com:443 HTTP/1.1"})
        self.opener.assert_none_started(self.app)


class SlowOpenersDoNotHoldTheWindow(RoutingCase):
    """An opener that runs the browser in the foreground stays until the browser is
    closed. Meanwhile the window goes on: the page's timers run, and a second outside
    link starts a second opener. Each opener is reaped once it ends."""

    FIRST = "https://x.com/first"
    SECOND = "https://docs.pursa.io/second"

    def ticks(self, page) -> int:
        return page.run("window.ticks")

    def test_a_second_link_starts_a_second_opener_while_the_first_stays(self):
        # Both stay until the test wakes them (the bound only keeps a failed run short).
        self.opener.set_sleep(120)
        self.addCleanup(self.opener.wake)
        path = "/case/slow-opener"
        self.session.server.pages[path] = driven_page(
            NOTE_FIELD + full_page_link(f"href='{self.FIRST}'"),
            "window.ticks = 0; setInterval(() => { window.ticks += 1; }, 50);")
        page = self.open(path, SET_STATE)
        before = page.run(STATE)

        click_middle(self.app)
        self.assertEqual(self.opener.wait_calls(1), [[self.FIRST]])
        # The page's timers go on while the first opener stays.
        ticks = self.ticks(page)
        wait_until(lambda: self.ticks(page) >= ticks + 5, DEFAULT_TIMEOUT,
                   "the page's timer to go on")

        # A second outside link, clicked as a person would: the window takes the click
        # and decides it while the first opener still stays.
        page.run(f"document.getElementById('link').href = {json.dumps(self.SECOND)}")
        click_middle(self.app)
        self.assertEqual(self.opener.wait_calls(2), [[self.FIRST], [self.SECOND]])
        self.assertEqual(self.opener.ended(), [], "both openers still stay")
        self.assertEqual(len(self.opener.processes(self.app)), 2)
        self.assertEqual(page.run(STATE), before)

        # Once they end, both are reaped: no process is left, not even a zombie.
        self.opener.wake()
        wait_until(lambda: len(self.opener.ended()) == 2, DEFAULT_TIMEOUT,
                   "both openers to end")
        wait_until(lambda: not self.opener.processes(self.app), DEFAULT_TIMEOUT,
                   "both openers to be reaped")
        self.settle()
        self.assertEqual(self.opener.calls(), [[self.FIRST], [self.SECOND]])
        self.assert_nothing_else_happened()


class QuittingWhileAnOpenerStays(RoutingCase):
    """Nor does the program wait for an opener when it ends: Ctrl+Q ends it at once, with
    status 0, and the opener goes on by itself."""

    def test_ctrl_q_ends_the_program_while_an_opener_stays(self):
        self.opener.set_sleep(120)  # a bound: the test wakes it
        self.addCleanup(self.opener.wake)
        path = "/case/quit-with-opener"
        self.session.server.pages[path] = driven_page(full_page_link("href='https://x.com/stay'"))
        self.open(path)
        click_middle(self.app)
        self.assertEqual(self.opener.wait_calls(1), [["https://x.com/stay"]])
        self.assertEqual(len(self.opener.processes(self.app)), 1)

        self.app.key("ctrl+q")
        self.assertEqual(self.app.wait_exit(), 0, self.app.stderr)
        self.assertEqual(self.opener.ended(), [], "the opener still stays")
        self.opener.wake()
        wait_until(lambda: self.opener.ended() == [["https://x.com/stay"]], DEFAULT_TIMEOUT,
                   "the opener to end")


class BlankLinksLoadInTheWindow(RoutingCase):
    PAGES = {"/second": driven_page("<p>second</p>")}
    OTHER_PAGES = {"/other": driven_page("<p>another site</p>")}

    def test_blank_links_load_in_the_window(self):
        other = self.session.other.origin
        cases = [
            ("to the trading host", "/second?from=blank#part", ORIGIN + "/second?from=blank#part"),
            ("to another local origin", other + "/other?x=1", other + "/other?x=1"),
        ]
        for name, href, expected in cases:
            with self.subTest(name):
                self.mark()
                path = "/case/blank/" + name.replace(" ", "-")
                # The page's script listens in the capture phase too: the retargeting
                # listener, added at document start, was there first and ran first.
                self.session.server.pages[path] = driven_page(
                    full_page_link(f"target='_blank' href='{href}'"),
                    "document.addEventListener('click', event => testChannel.report("
                    "'page capture', event.defaultPrevented), true);")
                page = self.open(path)
                documents = len(self.channel.started())

                click_middle(self.app)
                self.assertEqual(page.wait_report("page capture"), True)
                # The page's own listeners still see the click, its default cancelled.
                self.assertEqual(page.wait_report("click"),
                                 {"target": "link", "defaultPrevented": True})
                loaded = self.channel.wait_ready()
                type(self).current = loaded
                self.assertEqual(loaded.href, expected)
                self.assertEqual(loaded.run("window.top === window && window.opener === null"),
                                 True)
                self.assertEqual(self.started_since(documents), [expected])
                self.opener.assert_none_started(self.app)
                self.assert_nothing_else_happened()

    def test_blank_link_with_an_empty_href_reloads_the_page_in_place(self):
        path = "/case/blank-empty"
        self.session.server.pages[path] = driven_page(full_page_link("target='_blank' href=''"))
        page = self.open(path + "#fragment")
        click_middle(self.app)
        self.assertEqual(page.wait_report("click")["defaultPrevented"], True)
        reloaded = self.channel.wait_ready()
        type(self).current = reloaded
        self.assertEqual(reloaded.href, ORIGIN + path)
        self.assertNotEqual(reloaded.token, page.token)
        self.opener.assert_none_started(self.app)


class LinksThePageScriptLeavesAlone(RoutingCase):
    """Anchors that are not exactly target "_blank" with an href: the click keeps its
    default action, and the engine does what it does with them."""

    PAGES = {"/second": driven_page("<p>second</p>")}

    # name, anchor markup, where the window is afterwards (None: the same page).
    CASES = [
        ("_self", full_page_link("target='_self' href='/second?via=self'"), "/second?via=self"),
        ("_top", full_page_link("target='_top' href='/second?via=top'"), "/second?via=top"),
        ("_parent", full_page_link("target='_parent' href='/second?via=parent'"),
         "/second?via=parent"),
        ("a named browsing context", full_page_link("target='help' href='/untouched'"), None),
        ("_BLANK", full_page_link("target='_BLANK' href='/untouched'"), None),
        ("' _blank'", full_page_link("target=' _blank' href='/untouched'"), None),
        ("'_blank '", full_page_link("target='_blank ' href='/untouched'"), None),
        ("no href", full_page_link("target='_blank'"), None),
        ("SVG anchor",
         f"<svg id='svg' style='{FULL_PAGE}'><a target='_blank' href='/untouched'>"
         "<rect id='rect' width='100%' height='100%' fill='teal'/></a></svg>", None),
    ]

    def test_other_anchors_are_not_retargeted(self):
        for index, (name, body, lands_on) in enumerate(self.CASES):
            with self.subTest(name):
                self.mark()
                path = f"/case/untouched/{index}"
                self.session.server.pages[path] = driven_page(NOTE_FIELD + body)
                page = self.open(path, SET_STATE)
                before = page.run(STATE)
                documents = len(self.channel.started())

                click_middle(self.app)
                self.assertFalse(page.wait_report("click")["defaultPrevented"])
                if lands_on:
                    loaded = self.channel.wait_ready()
                    type(self).current = loaded
                    self.assertEqual(loaded.href, ORIGIN + lands_on)
                else:
                    self.assertEqual(page.run(STATE), before)
                    self.settle()
                    self.assertEqual(self.started_since(documents), [ORIGIN + "/settled"])
                self.assertEqual(self.session.server.requests_for("/untouched"), [])
                self.opener.assert_none_started(self.app)
                self.assert_nothing_else_happened()


DOWNLOAD_PAYLOAD = b"tallowick-download-payload-" + os.urandom(8).hex().encode() + b"\n"


class Downloads(RoutingCase):
    """Nothing is ever saved."""

    ATTACHMENT_TEXT = "attachment-" + os.urandom(8).hex()
    PAGES = {
        "/attachment": Page(driven_page(f"<p>{ATTACHMENT_TEXT}</p>"), headers=[
            ("Content-Disposition", "attachment; filename=statement.html")]),
    }
    OTHER_PAGES = {"/download": driven_page(
        NOTE_FIELD + full_page_link("download='statement.txt' href='/statement.txt'"))}
    OTHER_HELD = {"/statement.txt": DOWNLOAD_PAYLOAD * 4096}

    def assert_nothing_saved(self, payload: bytes, names: list[str]):
        self.assertEqual(self.session.files_containing(payload), [])
        for name in names:
            self.assertEqual(list(self.session.home.rglob(name + "*")), [])

    def test_download_link_saves_nothing_and_starts_no_opener(self):
        # The download link and its file are on one origin (the engine honours the
        # attribute only there). The file's transfer never finishes by itself, so the
        # only way it ends is the program cancelling it.
        page = self.open(self.session.other.origin + "/download", SET_STATE)
        before = page.run(STATE)
        documents = len(self.channel.started())

        click_middle(self.app)
        self.assertEqual(self.session.other.wait_held("/statement.txt"), "dropped")
        self.assertEqual(page.run(STATE), before)
        self.settle()
        self.assert_nothing_saved(DOWNLOAD_PAYLOAD, ["statement.txt"])
        self.assertEqual(self.started_since(documents), [ORIGIN + "/settled"])
        self.opener.assert_none_started(self.app)
        self.assert_nothing_else_happened()

    def test_attachment_response_is_shown_in_the_window_not_saved(self):
        path = "/case/attachment-link"
        self.session.server.pages[path] = driven_page(full_page_link("href='/attachment'"))
        self.open(path)
        click_middle(self.app)
        shown = self.channel.wait_ready()
        type(self).current = shown
        self.assertEqual(shown.href, ORIGIN + "/attachment")
        self.assertEqual(shown.run("document.body.innerText.trim()"), self.ATTACHMENT_TEXT)
        self.settle()
        self.assert_nothing_saved(self.ATTACHMENT_TEXT.encode(), ["statement.html"])
        self.opener.assert_none_started(self.app)
        self.assert_nothing_else_happened()


class NewWindows(RoutingCase):
    """A script's window.open opens nothing and hands nothing to the opener."""

    def test_window_open_opens_nothing(self):
        cases = [
            ("outside site, from a click", "https://x.com/popup", True),
            ("trading host, from a click", "/popup", True),
            ("outside site, no user gesture", "https://x.com/popup", False),
            ("trading host, no user gesture", "/popup", False),
        ]
        for name, address, from_click in cases:
            with self.subTest(name):
                self.mark()
                path = "/case/window-open/" + name.replace(" ", "-").replace(",", "")
                opens = f"testChannel.report('opened', String(window.open({json.dumps(address)})))"
                self.session.server.pages[path] = driven_page(
                    NOTE_FIELD + f"<button id='open' style='{FULL_PAGE}'>open</button>",
                    f"document.getElementById('open').onclick = () => {opens};")
                page = self.open(path, SET_STATE)
                before = page.run(STATE)
                documents = len(self.channel.started())

                if from_click:
                    click_middle(self.app)
                else:
                    page.run(opens)
                self.assertEqual(page.wait_report("opened"), "null")
                self.assertEqual(page.run(STATE), before)
                self.settle()
                self.assertEqual(self.started_since(documents), [ORIGIN + "/settled"])
                self.assertEqual(self.session.server.requests_for("/popup"), [])
                self.opener.assert_none_started(self.app)
                self.assert_nothing_else_happened()


if __name__ == "__main__":
    unittest.main()
