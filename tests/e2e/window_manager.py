"""A window manager on a test's X server, for what only a managed window does: being
minimised, restored, raised and given the focus by the desktop. It is Openbox, which
follows the ICCCM and EWMH conventions that desktops use; the other tests run with no
window manager at all.

    with Session(bus=True) as session, WindowManager(session) as wm:
        with session.launch() as app:
            wm.minimise(app.window)
"""

from __future__ import annotations

import subprocess

from harness import DEFAULT_TIMEOUT, HarnessError, Session, stop_process, wait_until


class WindowManager:
    def __init__(self, session: Session):
        self.display = session.display
        # Its HOME is the session's, so it reads only the system's default settings.
        self._process = subprocess.Popen(
            ["openbox", "--sm-disable"], env=session.env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(self._managing, DEFAULT_TIMEOUT, "the window manager to start")
        except BaseException:
            self.close()
            raise

    def _managing(self) -> bool:
        if self._process.poll() is not None:
            raise HarnessError(f"openbox ended ({self._process.returncode}) at start")
        root = self.display.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return "window id #" in root

    def minimise(self, window: str) -> None:
        """Minimises `window` as its title bar's button does (ICCCM WM_CHANGE_STATE), and
        waits until it is no longer on the screen."""
        self.display.run("xdotool", "windowminimize", "--sync", window)

    def active_window(self) -> str | None:
        """The window that the window manager says has the focus (_NET_ACTIVE_WINDOW)."""
        out = self.display.run("xdotool", "getactivewindow", check=False).strip()
        return out or None

    def stacking(self) -> list[str]:
        """The managed windows from bottom to top (_NET_CLIENT_LIST_STACKING), as decimal
        ids like xdotool's."""
        out = self.display.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        _, _, ids = out.partition("#")
        return [str(int(i.strip(), 16)) for i in ids.split(",") if i.strip()]

    def states(self, window: str) -> set[str]:
        """The window's _NET_WM_STATE atoms, e.g. {"_NET_WM_STATE_HIDDEN"} when minimised."""
        out = self.display.run("xprop", "-id", window, "_NET_WM_STATE")
        _, _, atoms = out.partition("=")
        return {atom.strip() for atom in atoms.split(",") if atom.strip()}

    def close(self) -> None:
        stop_process(self._process)

    def __enter__(self) -> "WindowManager":
        return self

    def __exit__(self, *exc) -> None:
        self.close()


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
