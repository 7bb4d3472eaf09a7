#pragma once

#include <expected>

#include "app.h"
#include "shell_error.h"

namespace tallowick {

// The start-up hook: opens the window "main" on the trading web application.
[[nodiscard]] std::expected<void, shell::SetupError> open_main_window(shell::App& app);

}  // namespace tallowick
