"""The end-to-end harness's Wayland display: a headless sway compositor of its own, with
the compositor's own tools for what the X11 display does with X clients:

- windows, their place, size and title: sway's tree (`swaymsg -t get_tree`); resizing and
  closing: sway's commands on the window's container id, the id the harness uses;
- pixels: `grim` (the compositor's screen-copy protocol);
- keys: `wtype` (a virtual keyboard per call). A keyboard that stays connected for the
  compositor's life gives the seat a keyboard before the program starts: a program binds
  its keyboard when the seat first offers one, and keys sent before that are lost;
- the pointer: a virtual pointer of our own (wayland_pointer.py), connected as long as the
  compositor runs, for the same reason;
- the clipboard: `wl-paste` (the compositor's data-control protocol; no focus needed).

sway refuses to run as root: as root it runs as the unprivileged user "nobody", in a
runtime folder of its own that belongs to that user. Programs under test (root) reach its
socket there: the folder is their XDG_RUNTIME_DIR and WAYLAND_DISPLAY is the socket's
name, as in a desktop session (the engine's sandbox looks for it there).

Windows float (they keep the size they ask for, as on a desktop), have no server-side
borders, and the screen is 1920 x 1080, the X11 display's size.
"""

from __future__ import annotations

import json
import os
import pwd
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

from harness import DEFAULT_TIMEOUT, STDERR_LINES, HarnessError, stop_process, wait_until
from wayland_pointer import VirtualPointer, WaylandError

CONFIG = """xwayland disable
output HEADLESS-1 resolution {width}x{height} position 0 0
default_border none
default_floating_border none
focus_follows_mouse no
for_window [app_id=".*"] floating enable
"""

# A keyboard's "sleep" that outlasts any test (milliseconds).
RESIDENT_KEYBOARD = ["wtype", "-s", "2000000000"]

MODIFIERS = {"ctrl": "ctrl", "control": "ctrl", "shift": "shift", "alt": "alt",
             "super": "logo"}

# Where GTK's default theme puts the close button on this compositor: at the right end of
# the header bar, from the window's top-right corner (no shadow or frame around it here).
CLOSE_BUTTON = (23, 24)


def wtype_arguments(keys: str) -> list[str]:
    """xdotool's key syntax ("ctrl+shift+z", "Escape") as wtype's options: modifiers held
    around the key, named by its keysym."""
    *modifiers, key = keys.split("+")
    try:
        held = [MODIFIERS[modifier.lower()] for modifier in modifiers]
    except KeyError as error:
        raise HarnessError(f"no modifier {error} for wtype in {keys!r}") from None
    return ([arg for name in held for arg in ("-M", name)] + ["-k", key]
            + [arg for name in reversed(held) for arg in ("-m", name)])


def _walk(node: dict):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from _walk(child)


class Compositor:
    """A headless sway of our own, with its own runtime folder, screen, keyboard and
    pointer. Window ids are sway's container ids, as text."""

    NAME = "wayland"
    VARIABLE = "WAYLAND_DISPLAY"  # without it, a program finds no display
    reports_minimum_size = False  # sway's tree has no size hints

    def __init__(self, width: int = 1920, height: int = 1080):
        self.width, self.height = width, height
        self._keyboard: subprocess.Popen | None = None
        self._pointer: VirtualPointer | None = None
        self._process: subprocess.Popen | None = None
        self.runtime = Path(tempfile.mkdtemp(prefix="tallowick-e2e-wayland-"))
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self) -> None:
        config = self.runtime / "sway.conf"
        config.write_text(CONFIG.format(width=self.width, height=self.height), encoding="utf-8")
        config.chmod(0o644)
        command = ["sway", "--config", str(config)]
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.runtime, nobody.pw_uid, nobody.pw_gid)
            command = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}",
                       "--clear-groups", *command]
        self.runtime.chmod(0o700)
        self._errors = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            command, env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                          "HOME": str(self.runtime), "XDG_RUNTIME_DIR": str(self.runtime),
                          "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                          "WLR_RENDERER": "pixman"},
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self._errors)
        self.name = wait_until(self._socket, DEFAULT_TIMEOUT, "sway to start")
        self.swaysock = wait_until(
            lambda: next((str(p) for p in self.runtime.glob("sway-ipc.*.sock")), None),
            DEFAULT_TIMEOUT, "sway's command socket")
        wait_until(lambda: self.swaymsg("-t", "get_outputs", check=False), DEFAULT_TIMEOUT,
                   "sway to answer")
        try:
            self._pointer = VirtualPointer(self.runtime / self.name, self.width, self.height)
        except (OSError, WaylandError) as error:
            raise HarnessError(f"no virtual pointer on sway: {error}") from error
        self._keyboard = subprocess.Popen(RESIDENT_KEYBOARD, env=self._client_env(),
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
        wait_until(self._has_keyboard, DEFAULT_TIMEOUT, "the seat's keyboard")

    def _socket(self) -> str | None:
        if self._process.poll() is not None:
            self._errors.seek(0)
            text = self._errors.read().decode("utf-8", "replace").splitlines()[-STDERR_LINES:]
            raise HarnessError(f"sway did not start (status {self._process.returncode}):\n"
                               + "\n".join(text))
        # The socket's lock file is written before the socket is listening: wait for both.
        for lock in self.runtime.glob("wayland-*.lock"):
            socket = lock.with_suffix("")
            if socket.exists():
                return socket.name
        return None

    def _has_keyboard(self) -> bool:
        if self._keyboard.poll() is not None:
            raise HarnessError(f"wtype ended ({self._keyboard.returncode}) at start")
        inputs = json.loads(self.swaymsg("-t", "get_inputs") or "[]")
        return any(device.get("type") == "keyboard" for device in inputs)

    def _client_env(self) -> dict[str, str]:
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                "XDG_RUNTIME_DIR": str(self.runtime), "WAYLAND_DISPLAY": self.name,
                "SWAYSOCK": self.swaysock}

    def env(self) -> dict[str, str]:
        return {"XDG_RUNTIME_DIR": str(self.runtime), "WAYLAND_DISPLAY": self.name,
                "GDK_BACKEND": "wayland"}

    def run(self, *command: str, check: bool = True) -> str:
        """Runs a Wayland client (swaymsg, grim, wtype...) on this compositor."""
        result = subprocess.run(list(command), env={**os.environ, **self._client_env()},
                                capture_output=True, timeout=DEFAULT_TIMEOUT)
        if check and result.returncode != 0:
            raise HarnessError(f"{' '.join(command)} failed ({result.returncode}): "
                               f"{result.stderr.decode('utf-8', 'replace').strip()}")
        return result.stdout.decode("utf-8", "replace")

    def swaymsg(self, *arguments: str, check: bool = True) -> str:
        return self.run("swaymsg", "--raw", *arguments, check=check)

    def command(self, window: str, command: str) -> None:
        """A sway command on `window` (e.g. "kill"); fails if sway refuses it."""
        replies = json.loads(self.swaymsg(f"[con_id={window}] {command}", check=False) or "[]")
        if not replies or not all(reply.get("success") for reply in replies):
            raise HarnessError(f"sway refused '{command}' on window {window}: {replies}")

    # Windows -----------------------------------------------------------------------------
    def _windows(self) -> list[dict]:
        tree = json.loads(self.swaymsg("-t", "get_tree"))
        return [node for node in _walk(tree) if node.get("pid") and node.get("visible")]

    def _window(self, window: str) -> dict:
        for node in self._windows():
            if str(node["id"]) == window:
                return node
        raise HarnessError(f"no window {window} on the screen")

    def windows_of(self, pid: int) -> list[str]:
        return [str(node["id"]) for node in self._windows() if node["pid"] == pid]

    def windows_named(self, title: str) -> list[str]:
        return [str(node["id"]) for node in self._windows() if node.get("name") == title]

    def geometry(self, window: str) -> dict[str, int]:
        rect = self._window(window)["rect"]
        return {key: rect[key] for key in ("x", "y", "width", "height")}

    def minimum_size(self, window: str) -> tuple[int, int] | None:
        return None

    def title(self, window: str) -> str:
        return self._window(window).get("name") or ""

    def app_id(self, window: str) -> str:
        """The window's Wayland app id, as the compositor has it."""
        return self._window(window).get("app_id") or ""

    def resize(self, window: str, width: int, height: int) -> None:
        self.command(window, f"resize set width {width} px height {height} px")

    def focus(self, window: str) -> None:
        """Raises the window and gives it the keyboard, as the user does."""
        self.command(window, "focus")

    def request_close(self, window: str) -> None:
        """Asks the window to close, as a compositor's close action does."""
        self.command(window, "kill")

    def close_button(self, window: str) -> tuple[int, int]:
        return self.geometry(window)["width"] - CLOSE_BUTTON[0], CLOSE_BUTTON[1]

    # Input -------------------------------------------------------------------------------
    def key(self, *keys: str) -> None:
        for keys_ in keys:
            self.run("wtype", *wtype_arguments(keys_))

    def type(self, text: str) -> None:
        self.run("wtype", "-d", "20", text)

    def move_pointer(self, x: int, y: int) -> None:
        """Moves the pointer to screen coordinates."""
        self._pointer.move(x, y)

    def click(self, window: str, x: int, y: int, button: int = 1) -> None:
        """Clicks at window coordinates (from the window's top-left corner)."""
        where = self.geometry(window)
        self._pointer.click(where["x"] + x, where["y"] + y, button)

    def click_screen(self, x: int, y: int, button: int = 1) -> None:
        """Clicks at screen coordinates."""
        self._pointer.click(x, y, button)

    # Output ------------------------------------------------------------------------------
    def screenshot(self, path: str | Path) -> None:
        self.run("grim", str(path))

    def pixels(self, x: int, y: int, width: int, height: int) -> list[list[tuple[int, int, int]]]:
        """The screen's pixels in a rectangle, as rows of (red, green, blue)."""
        raw = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"],
                             env={**os.environ, **self._client_env()}, capture_output=True,
                             check=True, timeout=DEFAULT_TIMEOUT).stdout
        # A binary PPM: "P6", width, height, the largest value, one blank, the samples.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", raw)
        if not header or (int(header[1]), int(header[2])) != (width, height):
            raise HarnessError(f"grim gave no {width}x{height} picture")
        data = raw[header.end():]
        if len(data) != width * height * 3:
            raise HarnessError(f"screen capture gave {len(data)} bytes for {width}x{height}")
        return [[tuple(data[(row * width + col) * 3:(row * width + col) * 3 + 3])
                 for col in range(width)] for row in range(height)]

    def clipboard(self) -> str | None:
        """The clipboard's text, as another program reads it."""
        result = subprocess.run(["wl-paste", "--no-newline"],
                                env={**os.environ, **self._client_env()},
                                capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        return result.stdout if result.returncode == 0 else None

    def close(self) -> None:
        if self._pointer:
            self._pointer.close()
        if self._keyboard:
            stop_process(self._keyboard)
        if self._process:
            stop_process(self._process)
            self._errors.close()
        shutil.rmtree(self.runtime, ignore_errors=True)
