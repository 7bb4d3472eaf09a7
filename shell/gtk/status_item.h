#pragma once
// Status-bar items on Linux desktops: a StatusNotifierItem with its menu as a D-Bus menu
// (com.canonical.dbusmenu), exported on a session-bus connection of its own and registered
// with the desktop's org.kde.StatusNotifierWatcher. What the item shows and its menu are
// the core's (bridge/tray_icon.h); this file only speaks D-Bus.

#include "port_state.h"

namespace tallowick::shell::gtk {

// Exports an item for `model` and registers it with the watcher; answers through `done`
// once the watcher has answered (an error when no watcher runs on the session bus).
void create_status_item(bridge::StatusItemModel model, bridge::Host::StatusItemDone done);

}  // namespace tallowick::shell::gtk
