"""The system's requests to stop (SIGTERM at logout or from `kill`, SIGINT from Ctrl+C in
a terminal, SIGHUP when that terminal closes) end the program as its Quit command does:
status 0, no error report, and WebKit's processes end with it. That website data written
just before survives is checked with the other endings in test_website_data.py."""

import signal
import threading
import unittest

from harness import DEFAULT_TIMEOUT, App, Page, Request, descendants, html, wait_until

LOADED = html("report('loaded', location.href)")


def still_running(processes: dict[int, str]) -> list[int]:
    """Those of `processes` (pid -> start time, from `descendants`) that have not ended."""
    running = []
    for pid, start in processes.items():
        try:
            with open(f"/proc/{pid}/stat", encoding="utf-8") as file:
                if file.read().rsplit(")", 1)[1].split()[19] == start:
                    running.append(pid)
        except OSError:
            pass
    return running


class SystemQuit(unittest.TestCase):
    SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]

    def test_each_signal_ends_the_program_with_status_0(self):
        for number in self.SIGNALS:
            with self.subTest(number.name), App(pages={"/": LOADED}) as app:
                app.wait_report("loaded")
                web_engine = descendants(app.process.pid)
                self.assertTrue(web_engine, "WebKit's processes run below the program")
                app.process.send_signal(number)
                self.assertEqual(app.wait_exit(), 0, app.stderr)
                self.assertNotIn(" failed at ", app.stderr)
                # They end by themselves once the program has gone; none is left behind.
                wait_until(lambda: not still_running(web_engine), DEFAULT_TIMEOUT,
                           "WebKit's processes to end")

    def test_signal_while_the_page_is_loading_ends_with_status_0(self):
        answer = threading.Event()

        def slow_page(request: Request) -> Page:
            answer.wait(DEFAULT_TIMEOUT)  # bounded; released below
            return Page(LOADED)

        with App(pages={"/": slow_page}) as app:
            try:
                wait_until(lambda: app.server.requests_for("/"), DEFAULT_TIMEOUT,
                           "the page's request")
                app.process.send_signal(signal.SIGTERM)
                self.assertEqual(app.wait_exit(), 0, app.stderr)
                self.assertEqual(app.server.reports("loaded"), [])
            finally:
                answer.set()


if __name__ == "__main__":
    unittest.main()
