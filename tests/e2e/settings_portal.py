"""A stand-in for the desktop's settings portal on a test session bus: it owns
org.freedesktop.portal.Desktop and answers org.freedesktop.portal.Settings.Read for
("org.freedesktop.appearance", "color-scheme") with the number given on the command line
(0 no preference, 1 prefer dark, 2 prefer light). It prints "ready" once it owns the name.
Each number then read from standard input becomes the colour scheme, announced with the
SettingChanged signal as the desktop's portal does; "changed" is printed once it is sent.
Runs with the system's Python, which has GLib's bindings."""

import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>
"""


def main() -> None:
    scheme = int(sys.argv[1])
    bus = None
    loop = GLib.MainLoop()
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]

    def on_input(channel, condition):
        nonlocal scheme
        line = sys.stdin.readline()
        if not line:
            return False  # standard input closed: keep serving the last scheme
        scheme = int(line)
        bus.emit_signal(None, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                        "SettingChanged", GLib.Variant("(ssv)", ("org.freedesktop.appearance",
                                                                  "color-scheme",
                                                                  GLib.Variant("u", scheme))))
        bus.flush_sync(None)
        print("changed", flush=True)
        return True

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        namespace, key = parameters.unpack()
        if (namespace, key) != ("org.freedesktop.appearance", "color-scheme"):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "unknown")
            return
        # The portal wraps the value in one more variant.
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", GLib.Variant("u", scheme)),)))

    def on_bus(connection, name):
        nonlocal bus
        bus = connection
        connection.register_object("/org/freedesktop/portal/desktop", info, on_call, None, None)

    def on_name(connection, name):
        print("ready", flush=True)
        GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()),
                          GLib.IO_IN | GLib.IO_HUP, on_input)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop",
                     Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *a: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
