#pragma once
// The operation groups that pages reach through the bridge.

#include <functional>
#include <string>

#include "event_hub.h"
#include "host.h"
#include "operation.h"
#include "resource_table.h"

namespace tallowick::shell::bridge {

// Who the application is, for the app group.
struct AppIdentity {
    std::string name;
    std::string version;
    std::string identifier;
};

// The shell's own version text.
[[nodiscard]] std::string_view shell_version();

// name, version, identifier, bundle_type, shell_version, register_listener,
// remove_listener. `app_events` holds the application-level listeners.
[[nodiscard]] OperationGroup app_group(AppIdentity identity, EventHub& app_events);

// listen, unlisten, emit, emit_to.
[[nodiscard]] OperationGroup event_group(EventHub& events);

// The application's directories and the user's, as resolve_directory reports them.
struct PathContext {
    Directories directories;
    std::string identifier;
    std::function<std::string()> working_directory;
};

// basename, dirname, extname, is_absolute, join, normalize, resolve, resolve_directory.
[[nodiscard]] OperationGroup path_group(PathContext context);

// close.
[[nodiscard]] OperationGroup resources_group(ResourceTable& resources);

// internal_toggle_maximize.
[[nodiscard]] OperationGroup window_group(Host& host);

}  // namespace tallowick::shell::bridge
