#include "menu_model.h"

#include <atomic>
#include <cstdint>

#include "menu_labels.h"
#include "utf8.h"

namespace tallowick::shell {
namespace {

std::expected<std::string, MenuError> final_label(std::string_view what, std::string_view text) {
    if (!utf8::is_valid(text)) {
        return std::unexpected(MenuError{std::string(what) + " is not valid UTF-8"});
    }
    return remove_ampersands(text);
}

std::string quoted(std::string_view text) {
    // Only for messages about valid labels; invalid ones are never quoted.
    return "\"" + std::string(text) + "\"";
}

}  // namespace

std::string generate_menu_id() {
    static std::atomic<std::uint64_t> next{1};
    return "tallowick.generated." + std::to_string(next.fetch_add(1, std::memory_order_relaxed));
}

const std::string& item_id(const MenuItem& item) {
    return std::visit([](const auto& kind) -> const std::string& { return kind.id; }, item.kind);
}

const Submenu* find_submenu(const MenuBar& bar, std::string_view id) {
    for (const MenuItem& entry : bar.entries) {
        if (item_id(entry) == id) return std::get_if<Submenu>(&entry.kind);
    }
    return nullptr;
}

std::expected<MenuItem, MenuError> make_standard_item(std::string_view label,
                                                      std::optional<KeyEquivalent> key_equivalent,
                                                      MenuAction action) {
    auto text = final_label("the label of the item for " + quoted(action_message(action)), label);
    if (!text) return std::unexpected(std::move(text.error()));
    return MenuItem{StandardItem{generate_menu_id(), std::move(*text), key_equivalent, action}};
}

MenuItem make_separator() { return MenuItem{SeparatorItem{generate_menu_id()}}; }

std::expected<MenuItem, MenuError> make_services_item(std::string_view label) {
    auto text = final_label("the label of the Services item", label);
    if (!text) return std::unexpected(std::move(text.error()));
    return MenuItem{ServicesItem{generate_menu_id(), std::move(*text)}};
}

std::expected<MenuItem, MenuError> make_about_item(std::string_view label,
                                                   std::optional<AboutInfo> about) {
    auto text = final_label("the label of the About item", label);
    if (!text) return std::unexpected(std::move(text.error()));
    return MenuItem{AboutItem{generate_menu_id(), std::move(*text), std::move(about)}};
}

std::expected<Submenu, MenuError> make_submenu(std::string_view title, std::vector<MenuItem> items,
                                               std::optional<std::string_view> fixed_id) {
    auto text = final_label("a submenu title", title);
    if (!text) return std::unexpected(std::move(text.error()));
    return Submenu{fixed_id ? std::string(*fixed_id) : generate_menu_id(), std::move(*text),
                   std::move(items)};
}

}  // namespace tallowick::shell
