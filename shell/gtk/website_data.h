#pragma once

#include <webkit/webkit.h>

#include <expected>

#include "port_state.h"
#include "product_config.h"
#include "shell_error.h"

namespace tallowick::shell::gtk {

// The application's persistent website data store: a network session whose data (local
// storage, IndexedDB, cookies...) lives in the application's data directory, and its
// cache in the application's cache directory, so a login survives restarts. Both
// directories are made private (shell/core/private_storage.h) before the session exists;
// without that there is no session. Made on the first call; every web view shares it.
[[nodiscard]] std::expected<WebKitNetworkSession*, ShellError> application_network_session(
    WebViews& web_views, const ProductConfig& config);

// Makes the application's network session at process start, before the toolkit and the
// first window, and starts looking up the trading host, so that the engine's network
// process launches and resolves the host while the rest of the start-up goes on. A
// failure is left for the first window's call above to report.
void start_network_session(WebViews& web_views, const ProductConfig& config);

}  // namespace tallowick::shell::gtk
