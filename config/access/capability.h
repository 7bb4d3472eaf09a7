#pragma once
// Capabilities: permissions granted to some pages in some windows and web views, and
// their resolution into the grant and denial tables that decisions read.

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "grant_table.h"
#include "permission_catalogue.h"

namespace tallowick {

struct Capability {
    std::string identifier;
    // Empty: the application's own (local) pages. Otherwise remote pages whose URL
    // matches one of these URL patterns; each pattern becomes a grant of its own.
    std::vector<std::string> remote_urls;
    std::vector<std::string> window_labels;   // shell-style globs
    std::vector<std::string> webview_labels;  // shell-style globs
    // "<group>:<permission or set>", e.g. "core:default" or "window:allow-title".
    std::vector<std::string> permissions;
};

struct AccessError {
    std::string message;
};

// What the program ships: the application's own pages in the window labelled "main"
// may call the operations of the umbrella group's "default" set.
[[nodiscard]] Capability main_window_capability();

// Expands each capability's permissions through the catalogue's sets and files one
// grant per key (per URL pattern for remote capabilities): "allow-" permissions in the
// grant table, "deny-" permissions in the denial table. A permission reached twice
// within one capability is filed once. Unknown groups, permissions or sets, cycles
// between sets and invalid URL patterns are errors.
[[nodiscard]] std::expected<AccessTables, AccessError> resolve_capabilities(
    const PermissionCatalogue& catalogue, std::span<const Capability> capabilities);

}  // namespace tallowick
