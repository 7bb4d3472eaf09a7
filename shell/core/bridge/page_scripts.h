#pragma once
// The scripts the shell places at the start of every main-frame document, in order.

#include <string>
#include <string_view>
#include <vector>

namespace tallowick::shell::bridge {

// 1. the message channel, 2. the shell marker and the bridge object, 3. the transport
// (holding `launch_key`), 4. the metadata, 5. the bridge's core, 6. the extensions: path
// separators, the event-listener global, drag regions, print. The program's own scripts
// follow these.
[[nodiscard]] std::vector<std::string> page_scripts(std::string_view launch_key);

}  // namespace tallowick::shell::bridge
