"""A stand-in for the desktop's status bar on a test session bus: it owns
org.kde.StatusNotifierWatcher, accepts RegisterStatusNotifierItem, and reports on standard
output, one JSON object a line:

    {"event": "ready"}                                    once it owns the name
    {"event": "registered", "service": s, "sender": u}    an item registered
    {"event": "unregistered", "service": s}               a registered item's name went away
    {"event": "signal", "sender": u, "path": p, "interface": i, "name": n, "args": [...]}
                                                          a signal from a registered item

It also makes D-Bus calls for the test, which cannot load GLib's bindings itself: a line on
standard input {"id": n, "destination": d, "path": p, "interface": i, "method": m,
"signature": "(..)" or null, "args": [...]} (an argument {"variant": [signature, value]}
is sent as that variant) is answered {"reply": n, "value": [...]} or
{"reply": n, "error": "..."}. Byte arrays come back as lists of numbers.
Runs with the system's Python, which has GLib's bindings."""

import json
import sys

from gi.repository import Gio, GLib

WATCHER = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" name="service" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" name="service" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  </interface>
</node>
"""


def plain(value):
    """A value unpacked from a GLib.Variant, as JSON can carry it."""
    if isinstance(value, (bytes, bytearray)):
        return list(value)
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    return value


def say(**fields) -> None:
    print(json.dumps(fields), flush=True)


def main() -> None:
    loop = GLib.MainLoop()
    info = Gio.DBusNodeInfo.new_for_xml(WATCHER).interfaces[0]
    items: dict[str, str] = {}  # service -> sender
    state = {"connection": None}

    def on_signal(connection, sender, path, interface, name, parameters):
        say(event="signal", sender=sender, path=path, interface=interface, name=name,
            args=plain(parameters.unpack()))

    def on_owner_changed(connection, sender, path, interface, name, parameters):
        service, old, new = parameters.unpack()
        if service in items and not new:
            del items[service]
            connection.emit_signal(None, "/StatusNotifierWatcher",
                                   "org.kde.StatusNotifierWatcher",
                                   "StatusNotifierItemUnregistered",
                                   GLib.Variant("(s)", (service,)))
            say(event="unregistered", service=service)

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            (service,) = parameters.unpack()
            items[service] = sender
            for item_interface in ("org.kde.StatusNotifierItem", "com.canonical.dbusmenu"):
                connection.signal_subscribe(sender, item_interface, None, None, None,
                                            Gio.DBusSignalFlags.NONE, on_signal)
            connection.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus",
                                        "NameOwnerChanged", "/org/freedesktop/DBus", service,
                                        Gio.DBusSignalFlags.NONE, on_owner_changed)
            invocation.return_value(None)
            connection.emit_signal(None, "/StatusNotifierWatcher",
                                   "org.kde.StatusNotifierWatcher",
                                   "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (service,)))
            say(event="registered", service=service, sender=sender)
        else:
            invocation.return_value(None)

    def on_get(connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", list(items))
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def on_bus(connection, name):
        state["connection"] = connection
        connection.register_object("/StatusNotifierWatcher", info, on_call, on_get, None)

    def on_name(connection, name):
        say(event="ready")

    def on_input(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        request = json.loads(line)
        signature = request.get("signature")
        args = tuple(GLib.Variant(*a["variant"]) if isinstance(a, dict) and "variant" in a else a
                     for a in request["args"])
        parameters = GLib.Variant(signature, args) if signature else None

        def done(connection, result):
            try:
                value = connection.call_finish(result)
                say(reply=request["id"], value=plain(value.unpack()) if value else None)
            except GLib.Error as error:
                say(reply=request["id"], error=error.message)

        state["connection"].call(request["destination"], request["path"],
                                 request["interface"], request["method"], parameters, None,
                                 Gio.DBusCallFlags.NO_AUTO_START, 10000, None, done)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    Gio.bus_own_name(Gio.BusType.SESSION, "org.kde.StatusNotifierWatcher",
                     Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *a: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
