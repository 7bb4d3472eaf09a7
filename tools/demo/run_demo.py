#!/usr/bin/env python3
"""Starts the demo: the stand-in site (serve.py) and the demo build of the program.

    run_demo.py --program build-demo/src/tallowick --tls build-demo/tls --port 47500 \
                --state build-demo/state [--screenshot FILE]

With a display and no --screenshot, the program runs until you quit it. Without a display
(or with --screenshot), the program runs on a virtual X server of its own (Xvfb) until the
page has asked the shell its questions and seen a window event; the window is then saved
as a PNG picture, the program is asked to quit, and the script says where the picture is.

The demo keeps its website data under --state, never in your own data directories.
Everything started here is ended here, by process id.
"""

from __future__ import annotations

import argparse
import json
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
WAIT = 60.0  # seconds: bound on each wait (the first start of a fresh build can be slow)


class Demo:
    def __init__(self, options: argparse.Namespace):
        self.options = options
        self.state = Path(options.state).resolve()
        self.reports = self.state / "reports.jsonl"
        self.processes: list[subprocess.Popen] = []

    # --- processes --------------------------------------------------------------------

    def start(self, command: list[str], **kwargs) -> subprocess.Popen:
        process = subprocess.Popen(command, **kwargs)
        self.processes.append(process)
        return process

    def stop_all(self) -> None:
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    # --- pieces -----------------------------------------------------------------------

    def serve(self) -> None:
        self.state.mkdir(parents=True, exist_ok=True)
        self.reports.write_text("")
        tls = Path(self.options.tls)
        self.start([sys.executable, str(HERE / "serve.py"), "--port", str(self.options.port),
                    "--certificate", str(tls / "certificate.pem"),
                    "--key", str(tls / "certificate-key.pem"),
                    "--reports", str(self.reports)])

    def virtual_display(self) -> str:
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                    "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise SystemExit("demo: the virtual X server (Xvfb) did not start")
        return ":" + number

    def session_bus(self) -> str:
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise SystemExit("demo: the session bus (dbus-daemon) did not start")
        return address

    def program_environment(self, display: str | None) -> dict[str, str]:
        environment = dict(os.environ)
        # The demo's website data stays in the demo's own folder.
        environment["XDG_DATA_HOME"] = str(self.state / "data")
        environment["XDG_CACHE_HOME"] = str(self.state / "cache")
        if display is not None:
            environment["DISPLAY"] = display
            environment.pop("WAYLAND_DISPLAY", None)
        return environment

    def report(self, name: str):
        for line in self.reports.read_text(encoding="utf-8").splitlines():
            entry = json.loads(line)
            if entry["name"] == name:
                return entry
        return None

    def wait_for(self, what: str, program: subprocess.Popen, predicate) -> object:
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            value = predicate()
            if value:
                return value
            if program.poll() is not None:
                raise SystemExit(f"demo: the program ended (status {program.returncode}) "
                                 f"before {what}")
            time.sleep(0.1)
        raise SystemExit(f"demo: timed out after {WAIT:g} s waiting for {what}")

    # --- the two ways to run ------------------------------------------------------------

    def interactive(self) -> int:
        program = self.start([self.options.program], env=self.program_environment(None))
        return program.wait()

    def screenshot(self) -> int:
        display = self.virtual_display()
        environment = self.program_environment(display)
        # A virtual display comes without a session bus: the program gets one of its own.
        environment["DBUS_SESSION_BUS_ADDRESS"] = self.session_bus()
        program = self.start([self.options.program], env=environment)
        ready = self.wait_for("the page's questions to the shell", program,
                              lambda: self.report("ready") or self.report("failed"))
        if ready["name"] == "failed":
            raise SystemExit(f"demo: a bridge call failed: {ready['value']}")
        window = self.wait_for("the window", program, lambda: self.window_id(display))
        # A resize shows a window event arriving in the page.
        subprocess.run(["xdotool", "windowsize", window, "1100", "720"], check=True,
                       env={**os.environ, "DISPLAY": display})
        self.wait_for("a window event, painted in the page", program,
                      lambda: self.report("painted"))
        time.sleep(0.5)  # the window shows what the page has painted
        picture = Path(self.options.screenshot).resolve()
        picture.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-display", display, "-window", window, str(picture)],
                       check=True)
        facts = ready["value"]
        print(f"demo: the page ran in {facts['name']} {facts['version']} and saw "
              f"the shell's answers and window events")
        print(f"demo: screenshot saved to {picture}")
        program.send_signal(signal.SIGTERM)
        status = program.wait(timeout=WAIT)
        return status

    @staticmethod
    def window_id(display: str) -> str | None:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tallowick"],
                               capture_output=True, text=True,
                               env={**os.environ, "DISPLAY": display})
        lines = found.stdout.split()
        return lines[0] if lines else None


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--tls", required=True, help="folder with certificate(-key).pem")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--state", required=True, help="folder for the demo's own data")
    parser.add_argument("--screenshot", help="save a picture of the window here and quit")
    options = parser.parse_args()
    has_display = bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))
    if not has_display and not options.screenshot:
        options.screenshot = str(Path(options.state) / "demo-screenshot.png")

    demo = Demo(options)
    try:
        demo.serve()
        return demo.screenshot() if options.screenshot else demo.interactive()
    finally:
        demo.stop_all()


if __name__ == "__main__":
    sys.exit(main())
