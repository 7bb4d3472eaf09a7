/*
 * Builds the texts of the scripts that go into a document from constants embedded in the program.
 * The shell's own script is a template that has the launch key spliced in on each call, while the
 * page scripts are copied unchanged into a list whose order is their running order.
 */
#include "page_scripts.h"

#include <stdexcept>

#include "embedded/bridge_object_script.h"
#include "embedded/core_script.h"
#include "embedded/drag_region_script.h"
#include "embedded/event_listeners_script.h"
#include "embedded/message_channel_script.h"
#include "embedded/metadata_script.h"
#include "embedded/path_separators_script.h"
#include "embedded/print_script.h"
#include "embedded/shell_world_script.h"
#include "embedded/transport_script.h"

namespace tallowick::shell::bridge {
namespace {

constexpr std::string_view kLaunchKeyPlaceholder = "@LAUNCH_KEY@";

std::string with_launch_key(std::string_view script, std::string_view launch_key) {
    std::string text(script);
    const std::size_t at = text.find(kLaunchKeyPlaceholder);
    if (at == std::string::npos) {
        // The template is a built-in constant, so this failure depends on the embedded script
        // alone and not on the key passed in.
        throw std::logic_error("the shell's own script has no place for the launch key");
    }
    // Replaces the first occurrence and no other, so the template must hold the placeholder just
    // once.
    text.replace(at, kLaunchKeyPlaceholder.size(), launch_key);
    return text;
}

}  // namespace

std::string shell_world_script(std::string_view launch_key) {
    // Z85 has no quote or backslash, so the key sits in a JavaScript string literal as it is.
    return with_launch_key(ShellWorldScript, launch_key);
}

std::vector<std::string> page_scripts() {
    return {
        std::string(MessageChannelScript), std::string(BridgeObjectScript),
        std::string(TransportScript),      std::string(MetadataScript),
        std::string(CoreScript),           std::string(PathSeparatorsScript),
        std::string(EventListenersScript), std::string(DragRegionScript),
        std::string(PrintScript),
    };
}

}  // namespace tallowick::shell::bridge
