#pragma once
// The outputs (monitors) as the Wayland compositor reports them, for their true scales:
// GDK 4.8 rounds a fractional output scale up to a whole one and reports no output's mode,
// so the port binds the outputs itself, on an event queue of its own, and reads each one's
// current mode. Elsewhere (X11, or a build without libwayland-client's development files)
// a monitor's scale is GDK's.

#include <gdk/gdk.h>

namespace tallowick::shell::gtk {

// Physical pixels per logical pixel on `monitor` (null: 1).
[[nodiscard]] double monitor_scale(GdkMonitor* monitor);

}  // namespace tallowick::shell::gtk
