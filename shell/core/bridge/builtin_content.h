#pragma once
// The built-in content scheme, "tallowick://localhost": serves the configuration's asset
// table to the main web view's pages.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "asset_table.h"
#include "message.h"

namespace tallowick::shell::bridge {

struct ContentResponse {
    int status = 200;
    std::string content_type;
    std::span<const std::uint8_t> body;
    Headers headers;
};

// The asset at the address's path, or 404 "not found"; every answer allows the main
// web view's origin (`allowed_origin`) to read it.
[[nodiscard]] ContentResponse serve_builtin_content(const AssetTable& assets, std::string_view uri,
                                                    std::string_view allowed_origin);

}  // namespace tallowick::shell::bridge
