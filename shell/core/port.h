#pragma once
// What a platform port provides (one definition each, in shell/<port>/). The core calls
// these; everything they need to decide has been decided before the call.

#include <expected>

#include "app.h"
#include "launch.h"
#include "product_config.h"
#include "shell_error.h"
#include "window_builder.h"

namespace tallowick::shell::port {

// Builds the application object, its event loop and its menu bar for `config`, then
// serves the loop on the calling thread. On every activation by the system it calls
// `launch.activate` (inside `guard_system_callback`). Returns the process's exit status
// when the loop has ended, or why the application could not be built.
[[nodiscard]] std::expected<int, ShellError> run_event_loop_impl(const ProductConfig& config,
                                                                 Launch& launch);

// Creates the window and its web view as `options` says, shows it and starts loading the
// start address; the port keeps both objects until the window is closed, and then calls
// `app.remove_window_label`.
[[nodiscard]] std::expected<void, ShellError> create_window_impl(App& app, WindowOptions&& options);

}  // namespace tallowick::shell::port
