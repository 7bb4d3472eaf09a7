#pragma once
// The page API's reference, written from the operation tables and the event list: the
// README's tables of commands and events, and TypeScript declarations for the trading
// site's scripts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operation_table.h"

namespace tallowick::page_api {

struct GroupDocs {
    std::string_view name;
    std::vector<shell::bridge::OperationDoc> operations;
};

// Every group pages can call, in the reference's order.
[[nodiscard]] std::vector<GroupDocs> page_api_groups();

// A Markdown table of the commands of `groups`.
[[nodiscard]] std::string operations_table(const std::vector<GroupDocs>& groups);
// A Markdown table of the events.
[[nodiscard]] std::string events_table();
// The TypeScript declaration file.
[[nodiscard]] std::string type_declarations(const std::vector<GroupDocs>& groups);

// The README's generated sections, each between its marker comments, by name.
struct Section {
    std::string_view name;
    std::string text;
};
[[nodiscard]] std::vector<Section> readme_sections();
// `readme` with each section's text put between its markers; nullopt with the name of a
// section whose markers are missing in `missing`.
[[nodiscard]] std::optional<std::string> with_sections(std::string_view readme,
                                                       const std::vector<Section>& sections,
                                                       std::string& missing);
[[nodiscard]] std::string begin_marker(std::string_view section);
[[nodiscard]] std::string end_marker(std::string_view section);

}  // namespace tallowick::page_api
