"""Another program on a test's X server, as whatever the user was working in."""

from __future__ import annotations

import subprocess

from harness import DEFAULT_TIMEOUT, HarnessError, Session, stop_process, wait_until


class OtherProgram:
    """Another program's window (xmessage), which takes the focus and the top of the
    stack when it appears, as whatever the user was working in."""

    def __init__(self, session: Session):
        self.display = session.display
        self._process = subprocess.Popen(
            ["xmessage", "-center", "Another program"], env=session.env(),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.window = wait_until(self._window, DEFAULT_TIMEOUT, "xmessage's window")
        except BaseException:
            self.close()
            raise

    def _window(self) -> str | None:
        if self._process.poll() is not None:
            raise HarnessError(f"xmessage ended ({self._process.returncode}) at start")
        # Xt programs do not name their process on their windows: found by class.
        found = self.display.run("xdotool", "search", "--onlyvisible", "--class",
                                 "^Xmessage$", check=False).split()
        return found[0] if found else None

    def close(self) -> None:
        stop_process(self._process)

    def __enter__(self) -> "OtherProgram":
        return self

    def __exit__(self, *exc) -> None:
        self.close()
