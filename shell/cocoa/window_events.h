#pragma once
// A window's events for the page environment: a close request a page may hold back, the
// window's end, focus, and its size, scale and position once each has changed.

#import <AppKit/AppKit.h>

#include <string>

#include "app.h"
#include "port_state.h"

namespace tallowick::shell::cocoa {

// Makes the window's delegate (kept in `native` under `label`) and registers the window
// there. When the window closes, both go from `native` and the label from `app`.
void connect_window_events(PortState& native, App& app, NSWindow* window, const std::string& label);

}  // namespace tallowick::shell::cocoa
