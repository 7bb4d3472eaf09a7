#pragma once
// Status-bar items on Linux desktops: a StatusNotifierItem with its menu as a D-Bus menu
// (com.canonical.dbusmenu), exported on a session-bus connection of its own and registered
// with the desktop's org.kde.StatusNotifierWatcher. What the item shows and its menu are
// the core's (bridge/tray_icon.h); this file only speaks D-Bus.

#include <gio/gio.h>

#include <map>
#include <memory>

#include "gobject_ptr.h"
#include "platform_host.h"

namespace tallowick::shell::gtk {

// The tray icons this port shows. Registering one with the watcher takes a round trip;
// the registrations still on their way when this goes are cancelled, and their items
// taken off the bus unanswered.
class StatusItems {
public:
    StatusItems();
    StatusItems(const StatusItems&) = delete;
    StatusItems& operator=(const StatusItems&) = delete;
    ~StatusItems();

    // Exports an item for `model` and registers it with the watcher; answers through `done`
    // once the watcher has answered (an error when no watcher runs on the session bus).
    void create(bridge::StatusItemModel model, bridge::Host::StatusItemDone done);

    struct Pending;

private:
    static void registered_cb(GObject* source, GAsyncResult* result, gpointer data) noexcept;

    GObjectPtr<GCancellable> cancellable_;
    std::map<Pending*, std::shared_ptr<Pending>> pending_;
};

}  // namespace tallowick::shell::gtk
