/*
 * Adds the paths the engine core asks for to the default web context's sandbox, or returns its
 * error before touching that context.
 */
#include "web_sandbox.h"

#include <webkit/webkit.h>

#include "sandbox_environment.h"

namespace tallowick::shell::gtk {

std::expected<void, std::string> prepare_web_sandbox() {
    auto additions = engine::sandbox_additions(engine::SandboxEnvironment::of_this_process());
    if (!additions) return std::unexpected(std::move(additions.error()));
    WebKitWebContext* context = webkit_web_context_get_default();
    for (const std::string& path : additions->paths) {
        // TRUE makes the mount read-only.
        webkit_web_context_add_path_to_sandbox(context, path.c_str(), TRUE);
    }
    return {};
}

}  // namespace tallowick::shell::gtk
