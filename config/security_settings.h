#pragma once
// What the shell adds to, or permits for, the pages it shows. Everything is off: no
// content security policy, no prototype freezing, no local-file scheme, no isolation
// frame, no inline capabilities (the access rules arrive resolved), no extra headers.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tallowick {

// An isolation application: pages would talk to the shell through a hidden frame
// served from this directory.
struct IsolationApplication {
    std::string directory;
};

struct SecuritySettings {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    bool freeze_prototype = false;
    bool asset_csp_modification_disabled = false;
    bool asset_protocol_enabled = false;
    std::vector<std::string> asset_protocol_scope;
    std::optional<IsolationApplication> isolation;
    std::vector<std::string> capabilities;
    // Extra response headers for built-in content, by header name.
    std::optional<std::map<std::string, std::string, std::less<>>> headers;
};

}  // namespace tallowick
