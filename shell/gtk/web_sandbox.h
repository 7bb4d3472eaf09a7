#pragma once
// The web processes' sandbox, prepared from the program's environment before the engine
// starts its first web process (engine::sandbox_additions decides what it needs).

#include <expected>
#include <string>

namespace tallowick::shell::gtk {

// Mounts what the sandbox needs into it; or says why web processes cannot start here.
[[nodiscard]] std::expected<void, std::string> prepare_web_sandbox();

}  // namespace tallowick::shell::gtk
