"""The accessible tree that GTK publishes over AT-SPI, read the way a screen reader reads
it: the test session gets an accessibility bus (started by at-spi-bus-launcher, as a
desktop session starts it) and the test reads it through one D-Bus connection of its own
(GLib's client, python3-gi). Tests find widgets by role and name, read their text and
where they are, with no hook inside the program.

    with Session(pages, bus=True) as session, AccessibilityBus(session) as a11y, \\
            session.launch() as app:
        window = a11y.application(app).window("Tallowick")
        window.find("menu item", "Edit")
"""

from __future__ import annotations

import re
import subprocess
import typing
from dataclasses import dataclass

import gi

from harness import DEFAULT_TIMEOUT, App, HarnessError, Session, stop_process, wait_until

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "org.a11y.atspi.Registry"
ROOT_PATH = "/org/a11y/atspi/accessible/root"
ACCESSIBLE = "org.a11y.atspi.Accessible"


# --- GVariant text, as gdbus prints it -------------------------------------------------------

class _GVariantText:
    """Reads the subset of the GVariant text format that AT-SPI replies use: tuples,
    arrays, dictionaries, strings, numbers, booleans, variants and typed values."""

    TYPE_WORDS = {"objectpath", "signature", "byte", "int16", "uint16", "int32", "uint32",
                  "int64", "uint64", "handle", "double"}
    NUMBER = re.compile(r"-?(0x[0-9a-fA-F]+|\d+(\.\d+)?([eE][-+]?\d+)?)")
    ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", "'": "'", '"': '"', "a": "\a",
               "b": "\b", "f": "\f", "v": "\v"}

    def __init__(self, text: str):
        self.text = text
        self.at = 0

    def parse(self) -> typing.Any:
        value = self.value()
        self.skip_space()
        if self.at != len(self.text):
            raise ValueError(f"unexpected text after a value: {self.text[self.at:]!r}")
        return value

    def skip_space(self) -> None:
        while self.at < len(self.text) and self.text[self.at].isspace():
            self.at += 1

    def value(self) -> typing.Any:
        self.skip_space()
        c = self.text[self.at]
        if c in "([{":
            return self.container(c)
        if c == "<":
            self.at += 1
            inner = self.value()
            self.expect(">")
            return inner
        if c in "'\"":
            return self.string(c)
        if c == "@":  # a type annotation, e.g. "@as []"
            while not self.text[self.at].isspace():
                self.at += 1
            return self.value()
        word = re.match(r"[a-z][a-z0-9]*", self.text[self.at:])
        if word:
            self.at += word.end()
            if word.group() in ("true", "false"):
                return word.group() == "true"
            if word.group() in self.TYPE_WORDS:
                return self.value()
            raise ValueError(f"unknown word {word.group()!r} in a GVariant text")
        number = self.NUMBER.match(self.text, self.at)
        if not number:
            raise ValueError(f"cannot read a value at {self.text[self.at:]!r}")
        self.at = number.end()
        return float(number.group()) if "." in number.group() else int(number.group(), 0)

    def container(self, opening: str) -> typing.Any:
        closing = {"(": ")", "[": "]", "{": "}"}[opening]
        self.at += 1
        items: list = []
        while True:
            self.skip_space()
            if self.text[self.at] == closing:
                self.at += 1
                break
            item = self.value()
            self.skip_space()
            if opening == "{":
                self.expect(":")
                item = (item, self.value())
                self.skip_space()
            items.append(item)
            if self.text[self.at] == ",":
                self.at += 1
        if opening == "(":
            return tuple(items)
        return dict(items) if opening == "{" else items

    def string(self, quote: str) -> str:
        self.at += 1
        out = []
        while self.text[self.at] != quote:
            c = self.text[self.at]
            if c == "\\":
                c = self.text[self.at + 1]
                self.at += 2
                if c in "uU":
                    digits = 4 if c == "u" else 8
                    out.append(chr(int(self.text[self.at:self.at + digits], 16)))
                    self.at += digits
                else:
                    out.append(self.ESCAPES.get(c, c))
                continue
            out.append(c)
            self.at += 1
        self.at += 1
        return "".join(out)

    def expect(self, text: str) -> None:
        self.skip_space()
        if not self.text.startswith(text, self.at):
            raise ValueError(f"expected {text!r} at {self.text[self.at:]!r}")
        self.at += len(text)


def parse_gvariant(text: str) -> typing.Any:
    return _GVariantText(text.strip()).parse()


def gdbus_call(address: str, destination: str, path: str, method: str, *args: str):
    """Calls `method` ("interface.Name") with the gdbus command and returns its reply as
    Python values (a tuple); None when the call fails. A process per call: for many calls
    on one bus, Connection."""
    result = subprocess.run(
        ["gdbus", "call", "--address", address, "--dest", destination, "--object-path", path,
         "--method", method, *args], capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
    if result.returncode != 0:
        return None
    return parse_gvariant(result.stdout)


# --- One D-Bus connection --------------------------------------------------------------------

# The argument types of the methods these tests call (gdbus learns them by introspection).
SIGNATURES = {
    "org.freedesktop.DBus.Properties.Get": "ss",
    "org.freedesktop.DBus.GetConnectionUnixProcessID": "s",
    "org.a11y.atspi.Component.GetExtents": "u",
    "org.a11y.atspi.Text.GetText": "ii",
}


class Connection:
    """A connection to one bus, for method calls: `call` takes and gives what gdbus_call
    does (arguments as gdbus reads them, the reply as a tuple of Python values, None when
    the call fails)."""

    def __init__(self, address: str):
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        try:
            self._connection = Gio.DBusConnection.new_for_address_sync(address, flags, None,
                                                                       None)
        except GLib.Error as error:
            raise HarnessError(f"cannot connect to the bus {address}: {error.message}") from None
        self._signatures = dict(SIGNATURES)

    def _signature(self, destination: str, path: str, interface: str, name: str) -> str:
        method = f"{interface}.{name}"
        if method not in self._signatures:
            reply = self.call(destination, path, "org.freedesktop.DBus.Introspectable.Introspect")
            info = Gio.DBusNodeInfo.new_for_xml(reply[0]) if reply else None
            found = info.lookup_interface(interface) if info else None
            found = found.lookup_method(name) if found else None
            if found is None:
                return ""
            self._signatures[method] = "".join(arg.signature for arg in found.in_args)
        return self._signatures[method]

    @staticmethod
    def _value(type_text: str, argument: typing.Any) -> GLib.Variant:
        if not isinstance(argument, str):
            return GLib.Variant(type_text, argument)
        if type_text in ("s", "o", "g"):
            try:  # a quoted string, as gdbus takes it; else the text itself
                return GLib.Variant.parse(GLib.VariantType(type_text), argument, None, None)
            except GLib.Error:
                return GLib.Variant(type_text, argument)
        return GLib.Variant.parse(GLib.VariantType(type_text), argument, None, None)

    def call(self, destination: str, path: str, method: str, *args: typing.Any):
        interface, _, name = method.rpartition(".")
        parameters = None
        if args:
            types = _split_signature(self._signature(destination, path, interface, name))
            if len(types) != len(args):
                raise HarnessError(f"{method} takes {len(types)} argument(s), given {args}")
            parameters = GLib.Variant.new_tuple(
                *[self._value(t, a) for t, a in zip(types, args)])
        try:
            reply = self._connection.call_sync(destination, path, interface, name, parameters,
                                               None, Gio.DBusCallFlags.NONE,
                                               int(DEFAULT_TIMEOUT * 1000), None)
        except GLib.Error:
            return None
        return reply.unpack() if reply is not None else ()

    def close(self) -> None:
        try:
            self._connection.close_sync(None)
        except GLib.Error:
            pass


def _split_signature(signature: str) -> list[str]:
    """The complete types of a D-Bus signature, e.g. "sa{sv}(ii)" -> s, a{sv}, (ii)."""
    types, at = [], 0
    while at < len(signature):
        end = at
        while signature[end] == "a":
            end += 1
        if signature[end] in "({":
            depth = 0
            while True:
                depth += {"(": 1, "{": 1, ")": -1, "}": -1}.get(signature[end], 0)
                end += 1
                if depth == 0:
                    break
        else:
            end += 1
        types.append(signature[at:end])
        at = end
    return types


# --- The bus and its tree ------------------------------------------------------------------

class AccessibilityBus:
    """The session's accessibility bus. Start it before the program, which looks for it
    once at start-up. Ends what it started (launcher, bus, registry) by process id."""

    def __init__(self, session: Session):
        if session.bus is None:
            raise HarnessError("the accessibility bus needs a session bus: Session(bus=True)")
        self._connection: Connection | None = None
        self._session_bus = Connection(session.bus.address)
        self._process = subprocess.Popen(
            [LAUNCHER, "--launch-immediately"], env=session.env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.address: str = wait_until(self._bus_address, DEFAULT_TIMEOUT,
                                           "the accessibility bus")
            self._connection = wait_until(self._connect, DEFAULT_TIMEOUT,
                                          "a connection to the accessibility bus")
        except BaseException:
            self.close()
            raise

    def _connect(self) -> Connection | None:
        try:
            return Connection(self.address)
        except HarnessError:
            return None  # the bus has given its address but does not listen yet

    def _bus_address(self) -> str | None:
        if self._process.poll() is not None:
            raise HarnessError(f"{LAUNCHER} ended ({self._process.returncode})")
        reply = self._session_bus.call("org.a11y.Bus", "/org/a11y/bus",
                                       "org.a11y.Bus.GetAddress")
        return reply[0] if reply and reply[0] else None

    def call(self, owner: str, path: str, method: str, *args: str):
        return self._connection.call(owner, path, method, *args)

    def application(self, app: App, timeout: float = DEFAULT_TIMEOUT) -> "Accessible":
        """The program's accessible application, once it has registered with a window."""
        def registered():
            for child in Accessible(self, REGISTRY, ROOT_PATH).children():
                reply = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                  child.owner)
                if reply and reply[0] == app.process.pid and child.children():
                    return child
            return None
        return wait_until(registered, timeout, "the program's accessible application",
                          interval=0.2)

    def close(self) -> None:
        if self._connection:
            self._connection.close()
        self._session_bus.close()
        stop_process(self._process)

    def __enter__(self) -> "AccessibilityBus":
        return self

    def __exit__(self, *exc) -> None:
        self.close()


@dataclass(frozen=True)
class Accessible:
    """One node of the tree: a widget, a window or the application."""

    bus: AccessibilityBus
    owner: str
    path: str

    def _call(self, method: str, *args: str):
        return self.bus.call(self.owner, self.path, method, *args)

    @property
    def name(self) -> str:
        reply = self._call("org.freedesktop.DBus.Properties.Get", ACCESSIBLE, "Name")
        return reply[0] if reply else ""

    @property
    def role(self) -> str:
        reply = self._call(f"{ACCESSIBLE}.GetRoleName")
        return reply[0] if reply else ""

    def children(self) -> list["Accessible"]:
        reply = self._call(f"{ACCESSIBLE}.GetChildren")
        return [Accessible(self.bus, owner, path) for owner, path in (reply[0] if reply else [])]

    def extents(self) -> tuple[int, int, int, int]:
        """x, y, width and height, relative to the widget's window as GTK reports them
        (for what is inside a popover, see test_menu.Menus.choose)."""
        reply = self._call("org.a11y.atspi.Component.GetExtents", "0")
        if not reply:
            raise HarnessError(f"{self.role} '{self.name}' has no position")
        return tuple(reply[0])

    def checked(self) -> bool:
        """Whether the widget shows a check mark (the state "checked")."""
        reply = self._call(f"{ACCESSIBLE}.GetState")
        low = reply[0][0] if reply and reply[0] else 0
        return bool(low & (1 << 4))  # ATSPI_STATE_CHECKED

    def text(self) -> str:
        """What a text widget holds (its Text interface); "" when it has none."""
        reply = self._call("org.a11y.atspi.Text.GetText", "0", "-1")
        return reply[0] if reply else ""

    def walk(self) -> typing.Iterator[tuple["Accessible", tuple["Accessible", ...]]]:
        """Every node below this one, depth first, with its ancestors (nearest last)."""
        stack = [(child, (self,)) for child in reversed(self.children())]
        while stack:
            node, ancestors = stack.pop()
            yield node, ancestors
            stack.extend((child, ancestors + (node,)) for child in reversed(node.children()))

    def find_all(self, role: str) -> list["Accessible"]:
        return [node for node, _ in self.walk() if node.role == role]

    def find(self, role: str, name: str) -> "Accessible | None":
        for node, _ in self.walk():
            if node.role == role and node.name == name:
                return node
        return None

    def find_with_ancestors(self, role: str, name: str):
        for node, ancestors in self.walk():
            if node.role == role and node.name == name:
                return node, ancestors
        return None

    def window(self, name: str) -> "Accessible | None":
        """This application's top-level window called `name`."""
        for child in self.children():
            if child.role in ("window", "frame", "dialog") and child.name == name:
                return child
        return None
