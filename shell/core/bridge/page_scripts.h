#pragma once
// The scripts the shell places at the start of every main-frame document, in order.

#include <string>
#include <string_view>
#include <vector>

namespace tallowick::shell::bridge {

// The script world of the shell's own script: page scripts run in another, and sub-frames
// get none of the shell's scripts, so only this script reaches what the world holds (the
// message channel, which the port registers for this world only, and the launch key).
inline constexpr std::string_view kShellScriptWorld = "tallowick-shell";

// The shell's own script, holding `launch_key`: it adds the key to the page's messages and
// makes its calls (see js/shell_world.js).
[[nodiscard]] std::string shell_world_script(std::string_view launch_key);

// In the page's world: 1. the message channel, 2. the shell marker and the bridge object,
// 3. the transport, 4. the metadata, 5. the bridge's core, 6. the extensions: path
// separators, the event-listener global, drag regions, print. The program's own scripts
// follow these.
[[nodiscard]] std::vector<std::string> page_scripts();

}  // namespace tallowick::shell::bridge
