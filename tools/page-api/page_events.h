#pragma once
// The events the shell raises for pages: their names, payloads' types and what they carry.

#include <string_view>
#include <vector>

#include "operation_table.h"

namespace tallowick::page_api {

struct PageEvent {
    std::string_view name;
    std::string_view payload_type;  // TypeScript
    std::string_view payload;       // for the reference; empty beside the previous event
    shell::bridge::Listing listing = shell::bridge::Listing::own_row;
};

[[nodiscard]] const std::vector<PageEvent>& page_events();

}  // namespace tallowick::page_api
