#pragma once
// Status-bar items on macOS: an NSStatusItem in the menu bar's status area, with the
// item's menu. What the item shows and its menu are the core's (bridge/tray_icon.h), as
// status_item_plan.h reads them; this file only speaks AppKit.

#include "platform_host.h"

namespace tallowick::shell::cocoa {

// Shows an item for `model` and answers through `done` at once: the status bar is the
// application's own, with no other process to ask.
void create_status_item(bridge::StatusItemModel model, bridge::Host::StatusItemDone done);

}  // namespace tallowick::shell::cocoa
