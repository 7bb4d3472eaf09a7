#pragma once
// Renders a menu bar as one line per item, so tests compare whole menus against a table
// and a failure prints both sides.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "menu_model.h"

namespace tallowick::shell::testing {

// "Shift-Command-Z": the modifiers in a fixed order, then the key in upper case, as menus
// print key equivalents. Empty for no key equivalent.
inline std::string describe(const std::optional<KeyEquivalent>& key) {
    if (!key) return "";
    std::string text;
    const ModifierSet m = key->modifiers();
    if (m.contains(Modifier::control)) text += "Control-";
    if (m.contains(Modifier::option)) text += "Option-";
    if (m.contains(Modifier::shift)) text += "Shift-";
    if (m.contains(Modifier::command)) text += "Command-";
    const char c = key->key();
    return text + static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

struct ItemDescription {
    std::string prefix;
    std::string operator()(const StandardItem& item) const {
        std::string line = prefix + item.label + " | " + describe(item.key_equivalent) + " | " +
                           std::string(action_message(item.action));
        return item.enabled ? line : line + " (disabled)";
    }
    std::string operator()(const SeparatorItem&) const { return prefix + "---"; }
    std::string operator()(const ServicesItem& item) const {
        return prefix + item.label + " | services" + (item.enabled ? "" : " (disabled)");
    }
    std::string operator()(const AboutItem& item) const {
        return prefix + item.label + " | about" + (item.enabled ? "" : " (disabled)");
    }
    std::string operator()(const Submenu& submenu) const { return prefix + submenu.title + " >"; }
    std::string operator()(const CustomItem& item) const {
        std::string line = prefix + item.label + " | " + describe(item.key_equivalent) + " | page";
        if (item.checked) line += *item.checked ? " (checked)" : " (unchecked)";
        return item.enabled ? line : line + " (disabled)";
    }
};

// "Edit: Redo | Shift-Command-Z | redo:"; a submenu entry is "Edit >" followed by its items.
inline std::vector<std::string> describe(const MenuBar& bar) {
    std::vector<std::string> lines;
    for (const MenuItem& entry : bar.entries) {
        lines.push_back(std::visit(ItemDescription{}, entry.kind));
        if (const auto* submenu = std::get_if<Submenu>(&entry.kind)) {
            for (const MenuItem& item : submenu->items) {
                lines.push_back(std::visit(ItemDescription{submenu->title + ": "}, item.kind));
            }
        }
    }
    return lines;
}

}  // namespace tallowick::shell::testing
