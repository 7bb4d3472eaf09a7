"""A pointer for a Wayland compositor without input devices: a client of the compositor's
virtual-pointer protocol (zwlr_virtual_pointer_v1), spoken directly over the compositor's
socket. As long as it is connected the seat has a pointer, so programs get pointer events
at all; its moves are absolute, in the compositor's layout coordinates.

    with VirtualPointer(runtime_dir / "wayland-1", 1920, 1080) as pointer:
        pointer.click(400, 300)
"""

from __future__ import annotations

import socket
import struct
import time
from pathlib import Path

BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # X button numbers -> evdev codes (BTN_LEFT...)
PRESSED, RELEASED = 1, 0


class WaylandError(RuntimeError):
    pass


def _string(text: str) -> bytes:
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


class _Connection:
    """Just enough of the Wayland wire protocol: requests with integer and string
    arguments, the registry's globals, and a round trip (wl_display.sync)."""

    DISPLAY = 1

    def __init__(self, path: Path):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(10.0)
        self._socket.connect(str(path))
        self._next_id = 2
        self._buffer = b""
        self.globals: dict[str, tuple[int, int]] = {}  # interface -> (name, version)
        self._registry = self.new_id()
        self.request(self.DISPLAY, 1, struct.pack("=I", self._registry))  # get_registry
        self.round_trip()

    def new_id(self) -> int:
        self._next_id += 1
        return self._next_id - 1

    def request(self, target: int, opcode: int, arguments: bytes = b"") -> None:
        size = 8 + len(arguments)
        self._socket.sendall(struct.pack("=II", target, size << 16 | opcode) + arguments)

    def bind(self, interface: str, version: int) -> int:
        if interface not in self.globals:
            raise WaylandError(f"the compositor offers no {interface}")
        name, offered = self.globals[interface]
        created = self.new_id()
        self.request(self._registry, 0, struct.pack("=I", name) + _string(interface)
                     + struct.pack("=II", min(version, offered), created))
        return created

    def round_trip(self) -> None:
        """Returns once the compositor has handled every request sent before."""
        callback = self.new_id()
        self.request(self.DISPLAY, 0, struct.pack("=I", callback))  # sync
        while True:
            target, opcode, body = self._event()
            if target == callback:
                return
            if target == self.DISPLAY and opcode == 0:  # error
                _, code = struct.unpack_from("=II", body)
                length = struct.unpack_from("=I", body, 8)[0]
                message = body[12:12 + length - 1].decode("utf-8", "replace")
                raise WaylandError(f"compositor error {code}: {message}")
            if target == self._registry and opcode == 0:  # global
                name, length = struct.unpack_from("=II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("=I", body, 8 + length + (-length % 4))[0]
                self.globals[interface] = (name, version)

    def _event(self) -> tuple[int, int, bytes]:
        while True:
            if len(self._buffer) >= 8:
                target, word = struct.unpack_from("=II", self._buffer)
                size = word >> 16
                if len(self._buffer) >= size:
                    body = self._buffer[8:size]
                    self._buffer = self._buffer[size:]
                    return target, word & 0xFFFF, body
            data = self._socket.recv(65536)
            if not data:
                raise WaylandError("the compositor closed the connection")
            self._buffer += data

    def close(self) -> None:
        self._socket.close()


class VirtualPointer:
    MANAGER = "zwlr_virtual_pointer_manager_v1"
    # zwlr_virtual_pointer_v1 requests
    MOTION_ABSOLUTE, BUTTON, FRAME = 1, 2, 4

    def __init__(self, socket_path: Path, width: int, height: int):
        self._connection = _Connection(socket_path)
        self._extent = (width, height)
        manager = self._connection.bind(self.MANAGER, 1)
        self._pointer = self._connection.new_id()
        # create_virtual_pointer(seat: none, the compositor's default, id)
        self._connection.request(manager, 0, struct.pack("=II", 0, self._pointer))
        self._connection.round_trip()

    @staticmethod
    def _time() -> int:
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def _send(self, opcode: int, *values: int) -> None:
        self._connection.request(self._pointer, opcode, struct.pack(f"={len(values)}I", *values))
        self._connection.request(self._pointer, self.FRAME)

    def move(self, x: int, y: int) -> None:
        self._send(self.MOTION_ABSOLUTE, self._time(), x, y, *self._extent)
        self._connection.round_trip()

    def press(self, button: int = 1) -> None:
        self._send(self.BUTTON, self._time(), BUTTONS[button], PRESSED)
        self._connection.round_trip()

    def release(self, button: int = 1) -> None:
        self._send(self.BUTTON, self._time(), BUTTONS[button], RELEASED)
        self._connection.round_trip()

    def click(self, x: int, y: int, button: int = 1) -> None:
        self.move(x, y)
        self.press(button)
        self.release(button)

    def close(self) -> None:
        self._connection.close()

    def __enter__(self) -> "VirtualPointer":
        return self

    def __exit__(self, *exc) -> None:
        self.close()
