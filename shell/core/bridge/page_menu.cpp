#include "page_menu.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "menu_labels.h"

namespace tallowick::shell::bridge {
namespace {

struct KindName {
    PageMenuKind kind;
    std::string_view name;
    std::string_view phrase;  // for messages: "a separator"
};

constexpr std::array kKindNames{
    KindName{PageMenuKind::menu, "menu", "a menu"},
    KindName{PageMenuKind::submenu, "submenu", "a submenu"},
    KindName{PageMenuKind::item, "item", "an item"},
    KindName{PageMenuKind::check, "check", "a check item"},
    KindName{PageMenuKind::icon, "icon", "an icon item"},
    KindName{PageMenuKind::separator, "separator", "a separator"},
    KindName{PageMenuKind::predefined, "predefined", "a predefined item"},
};

// A predefined command and what it is in the standard menu model: a standard command, or
// the About or Services item.
struct CommandName {
    PredefinedCommand command;
    std::string_view name;
    std::optional<MenuAction> action;
};

constexpr std::array kCommands{
    CommandName{PredefinedCommand::about, "about", std::nullopt},
    CommandName{PredefinedCommand::services, "services", std::nullopt},
    CommandName{PredefinedCommand::hide, "hide", MenuAction::hide},
    CommandName{PredefinedCommand::hide_others, "hide-others", MenuAction::hide_other_applications},
    CommandName{PredefinedCommand::quit, "quit", MenuAction::terminate},
    CommandName{PredefinedCommand::close_window, "close-window", MenuAction::perform_close},
    CommandName{PredefinedCommand::undo, "undo", MenuAction::undo},
    CommandName{PredefinedCommand::redo, "redo", MenuAction::redo},
    CommandName{PredefinedCommand::cut, "cut", MenuAction::cut},
    CommandName{PredefinedCommand::copy, "copy", MenuAction::copy},
    CommandName{PredefinedCommand::paste, "paste", MenuAction::paste},
    CommandName{PredefinedCommand::select_all, "select-all", MenuAction::select_all},
    CommandName{PredefinedCommand::fullscreen, "fullscreen", MenuAction::toggle_full_screen},
    CommandName{PredefinedCommand::minimize, "minimize", MenuAction::perform_miniaturize},
    CommandName{PredefinedCommand::zoom, "zoom", MenuAction::perform_zoom},
};

const CommandName& command_entry(PredefinedCommand command) {
    for (const CommandName& entry : kCommands) {
        if (entry.command == command) return entry;
    }
    return kCommands.front();
}

std::optional<PredefinedCommand> command_of(const MenuItem& item) {
    if (std::holds_alternative<AboutItem>(item.kind)) return PredefinedCommand::about;
    if (std::holds_alternative<ServicesItem>(item.kind)) return PredefinedCommand::services;
    if (const auto* standard = std::get_if<StandardItem>(&item.kind)) {
        for (const CommandName& entry : kCommands) {
            if (entry.action == standard->action) return entry.command;
        }
    }
    return std::nullopt;
}

// The standard menu's item for `command` (its first, depth first), or null.
const MenuItem* standard_item(const std::vector<MenuItem>& items, PredefinedCommand command) {
    for (const MenuItem& item : items) {
        if (const auto* submenu = std::get_if<Submenu>(&item.kind)) {
            if (const MenuItem* found = standard_item(submenu->items, command)) return found;
        } else if (command_of(item) == command) {
            return &item;
        }
    }
    return nullptr;
}

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// The model's identifier for an object a page made: unique, whatever the page called it.
std::string model_id(const PageMenuNode& node) {
    return "tallowick.page." + std::to_string(node.key());
}

bool contains(const PageMenuNode& tree, const PageMenuNode& node) {
    for (const auto& item : tree.items()) {
        if (item.get() == &node || contains(*item, node)) return true;
    }
    return false;
}

MenuIcon menu_icon(const std::shared_ptr<const Image>& image) {
    // Shares the image's pixels (the aliasing constructor keeps the image alive).
    return MenuIcon{image->width, image->height,
                    std::shared_ptr<const std::vector<std::uint8_t>>(image, &image->rgba)};
}

}  // namespace

std::string_view page_menu_kind_name(PageMenuKind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) return entry.name;
    }
    return "object";
}

std::string page_menu_kind_phrase(PageMenuKind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) return std::string(entry.phrase);
    }
    return "an object";
}

std::optional<PageMenuKind> parse_page_menu_kind(std::string_view name) {
    for (const KindName& entry : kKindNames) {
        if (entry.name == name) return entry.kind;
    }
    return std::nullopt;
}

std::string_view predefined_command_name(PredefinedCommand command) {
    return command_entry(command).name;
}

std::optional<PredefinedCommand> parse_predefined_command(std::string_view name) {
    for (const CommandName& entry : kCommands) {
        if (entry.name == name) return entry.command;
    }
    return std::nullopt;
}

// Modifier names, case-insensitive: "Command", "Cmd", "CommandOrControl", "CmdOrCtrl" and
// "Primary" are Command (Ctrl on Linux); "Option" and "Alt" are Option (Alt); "Control" and
// "Ctrl" are Control (Super on Linux, as in the standard menu); "Shift" is Shift. The key
// is one letter (either case: Shift is only ever a modifier) or digit.
std::expected<KeyEquivalent, std::string> parse_accelerator(std::string_view text) {
    const auto bad = [&](std::string_view why) {
        return std::unexpected("invalid accelerator \"" + std::string(text) +
                               "\": " + std::string(why));
    };
    struct ModifierName {
        std::string_view name;
        Modifier modifier;
    };
    static constexpr ModifierName kModifiers[] = {
        {"command", Modifier::command},
        {"cmd", Modifier::command},
        {"commandorcontrol", Modifier::command},
        {"cmdorctrl", Modifier::command},
        {"primary", Modifier::command},
        {"option", Modifier::option},
        {"alt", Modifier::option},
        {"control", Modifier::control},
        {"ctrl", Modifier::control},
        {"shift", Modifier::shift},
    };
    if (text.empty()) return bad("it is empty");
    if (text.size() > 64) return bad("it is too long");
    ModifierSet modifiers;
    std::string_view rest = text;
    while (true) {
        const std::size_t plus = rest.find('+');
        const std::string_view part = rest.substr(0, plus);
        if (part.empty()) return bad("a part between \"+\" signs is empty");
        if (plus == std::string_view::npos) {
            const char c = part.size() == 1 ? part.front() : '\0';
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
                return bad("the key \"" + std::string(part) + "\" is not one letter or digit");
            }
            auto key = KeyEquivalent::make(lower(part), modifiers);
            if (!key) return bad(key.error().message);
            return *key;
        }
        const std::string name = lower(part);
        const auto found = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                                        [&](const ModifierName& m) { return m.name == name; });
        if (found == std::end(kModifiers)) {
            return bad("unknown modifier \"" + std::string(part) +
                       "\" (known: Command, CommandOrControl, Option, Alt, Control, Ctrl, Shift)");
        }
        if (modifiers.contains(found->modifier)) {
            return bad("the modifier \"" + std::string(part) + "\" is given twice");
        }
        modifiers = modifiers | found->modifier;
        rest = rest.substr(plus + 1);
    }
}

std::string accelerator_text(const KeyEquivalent& key) {
    std::string text;
    const ModifierSet m = key.modifiers();
    if (m.contains(Modifier::command)) text += "Command+";
    if (m.contains(Modifier::control)) text += "Control+";
    if (m.contains(Modifier::option)) text += "Option+";
    if (m.contains(Modifier::shift)) text += "Shift+";
    const char c = key.key();
    text += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

bool PageMenuNode::has_text() const {
    return kind_ != PageMenuKind::menu && kind_ != PageMenuKind::separator;
}
bool PageMenuNode::has_enabled() const { return has_text(); }
bool PageMenuNode::has_accelerator() const {
    return kind_ == PageMenuKind::item || kind_ == PageMenuKind::check ||
           kind_ == PageMenuKind::icon;
}

PageMenus::PageMenus(MenuBar standard) : standard_(std::move(standard)) {}

PageMenuNodePtr PageMenus::adopt(PageMenuNode node) {
    node.key_ = next_key_++;
    if (node.id_.empty()) node.id_ = "tallowick.menu." + std::to_string(node.key_);
    auto shared = std::make_shared<PageMenuNode>(std::move(node));
    // Forget objects that are gone now and then, so the index stays as large as what lives.
    if (by_key_.size() >= 64 && (shared->key_ & 63) == 0) {
        std::erase_if(by_key_, [](const auto& entry) { return entry.second.expired(); });
    }
    by_key_.emplace(shared->key_, shared);
    return shared;
}

std::expected<PageMenuNodePtr, std::string> PageMenus::make(PageMenuOptions options) {
    PageMenuNode node;
    node.kind_ = options.kind;
    if (options.id) {
        if (options.id->empty()) return std::unexpected("a menu item's id must not be empty");
        node.id_ = std::move(*options.id);
    }
    if (node.kind_ == PageMenuKind::predefined) {
        if (!options.predefined) {
            return std::unexpected("a predefined item needs the command it carries out");
        }
        node.predefined_ = options.predefined;
        if (options.text.empty()) {
            // The standard menu's label ("About Tallowick", "Copy").
            if (const MenuItem* standard = standard_item(standard_.entries, *options.predefined)) {
                std::visit(
                    [&](const auto& item) {
                        if constexpr (requires { item.label; }) options.text = item.label;
                    },
                    standard->kind);
            }
        }
    }
    if (node.has_text()) node.text_ = std::move(options.text);
    if (node.has_enabled()) node.enabled_ = options.enabled;
    if (node.has_checked()) node.checked_ = options.checked;
    if (node.has_accelerator()) node.accelerator_ = options.accelerator;
    if (node.has_icon()) node.icon_ = std::move(options.icon);
    auto shared = adopt(std::move(node));
    if (shared->has_items() && !options.items.empty()) {
        if (auto added = append(shared, options.items); !added) {
            return std::unexpected(added.error());
        }
    }
    return shared;
}

PageMenuNodePtr PageMenus::make_default_menu() {
    const auto convert = [this](const auto& self, const MenuItem& item) -> PageMenuNodePtr {
        PageMenuNode node;
        if (const auto* submenu = std::get_if<Submenu>(&item.kind)) {
            node.kind_ = PageMenuKind::submenu;
            node.id_ = submenu->id;
            node.text_ = submenu->title;
            node.enabled_ = submenu->enabled;
            for (const MenuItem& child : submenu->items) node.items_.push_back(self(self, child));
        } else if (std::holds_alternative<SeparatorItem>(item.kind)) {
            node.kind_ = PageMenuKind::separator;
        } else if (const auto command = command_of(item)) {
            node.kind_ = PageMenuKind::predefined;
            node.predefined_ = command;
            std::visit(
                [&](const auto& kind) {
                    if constexpr (requires { kind.label; }) node.text_ = kind.label;
                    if constexpr (requires { kind.enabled; }) node.enabled_ = kind.enabled;
                },
                item.kind);
        } else if (const auto* custom = std::get_if<CustomItem>(&item.kind)) {
            node.kind_ = PageMenuKind::item;
            node.text_ = custom->label;
        }
        return adopt(std::move(node));
    };
    PageMenuNode menu;
    menu.kind_ = PageMenuKind::menu;
    menu.id_ = standard_.id;
    for (const MenuItem& entry : standard_.entries) menu.items_.push_back(convert(convert, entry));
    auto shared = adopt(std::move(menu));
    changed();
    return shared;
}

std::expected<void, std::string> PageMenus::insert(const PageMenuNodePtr& menu,
                                                   std::span<const PageMenuNodePtr> items,
                                                   std::size_t position) {
    if (!menu->has_items())
        return std::unexpected(page_menu_kind_phrase(menu->kind()) + " has no items");
    if (position > menu->items_.size()) {
        return std::unexpected("the position " + std::to_string(position) +
                               " is past the end of the menu, which has " +
                               std::to_string(menu->items_.size()) + " items");
    }
    for (const PageMenuNodePtr& item : items) {
        if (item->kind() == PageMenuKind::menu) {
            return std::unexpected(
                "a menu cannot be an item of another menu (make a submenu instead)");
        }
        if (item.get() == menu.get() || contains(*item, *menu)) {
            return std::unexpected("a submenu cannot be put inside itself");
        }
    }
    const auto first = menu->items_.begin() + static_cast<std::ptrdiff_t>(position);
    menu->items_.insert(first, items.begin(), items.end());
    if (auto bounded = check_bounds(); !bounded) {
        const auto inserted = menu->items_.begin() + static_cast<std::ptrdiff_t>(position);
        menu->items_.erase(inserted, inserted + static_cast<std::ptrdiff_t>(items.size()));
        return bounded;
    }
    changed();
    return {};
}

std::expected<void, std::string> PageMenus::check_bounds() const {
    struct Extent {
        std::size_t entries = 0;  // counted up to one past the bound
        std::size_t depth = 0;
    };
    // Each object once: a submenu that appears in many places is measured a single time.
    std::unordered_map<const PageMenuNode*, Extent> known;
    const auto extent = [&known](const auto& self, const PageMenuNode& node) -> Extent {
        if (const auto found = known.find(&node); found != known.end()) return found->second;
        Extent whole;
        for (const PageMenuNodePtr& item : node.items()) {
            const Extent inner = self(self, *item);
            whole.entries = std::min(whole.entries + 1 + inner.entries, kMaxMenuEntries + 1);
            whole.depth = std::max(whole.depth, inner.depth + 1);
        }
        known.emplace(&node, whole);
        return whole;
    };
    for (const auto& [key, weak] : by_key_) {
        const PageMenuNodePtr node = weak.lock();
        if (!node) continue;
        const Extent whole = extent(extent, *node);
        if (whole.entries > kMaxMenuEntries) {
            return std::unexpected("a menu would hold more than " +
                                   std::to_string(kMaxMenuEntries) +
                                   " entries (the items of a submenu count wherever it appears)");
        }
        if (whole.depth > kMaxMenuDepth) {
            return std::unexpected("menus would be nested more than " +
                                   std::to_string(kMaxMenuDepth) + " levels deep");
        }
    }
    return {};
}

std::expected<void, std::string> PageMenus::append(const PageMenuNodePtr& menu,
                                                   std::span<const PageMenuNodePtr> items) {
    return insert(menu, items, menu->items_.size());
}

std::expected<void, std::string> PageMenus::remove(const PageMenuNodePtr& menu,
                                                   const PageMenuNode& item) {
    if (!menu->has_items())
        return std::unexpected(page_menu_kind_phrase(menu->kind()) + " has no items");
    const auto found =
        std::find_if(menu->items_.begin(), menu->items_.end(),
                     [&](const PageMenuNodePtr& entry) { return entry.get() == &item; });
    if (found == menu->items_.end()) return std::unexpected("the item is not in this menu");
    menu->items_.erase(found);
    changed();
    return {};
}

std::expected<PageMenuNodePtr, std::string> PageMenus::remove_at(const PageMenuNodePtr& menu,
                                                                 std::size_t position) {
    if (!menu->has_items())
        return std::unexpected(page_menu_kind_phrase(menu->kind()) + " has no items");
    if (position >= menu->items_.size()) {
        return std::unexpected("there is no item at position " + std::to_string(position) +
                               ": the menu has " + std::to_string(menu->items_.size()) + " items");
    }
    PageMenuNodePtr removed = menu->items_[position];
    menu->items_.erase(menu->items_.begin() + static_cast<std::ptrdiff_t>(position));
    changed();
    return removed;
}

std::expected<void, std::string> PageMenus::set_text(PageMenuNode& node, std::string text) {
    if (!node.has_text())
        return std::unexpected(page_menu_kind_phrase(node.kind()) + " has no text");
    node.text_ = std::move(text);
    changed();
    return {};
}

std::expected<void, std::string> PageMenus::set_enabled(PageMenuNode& node, bool enabled) {
    if (!node.has_enabled()) {
        return std::unexpected(page_menu_kind_phrase(node.kind()) +
                               " cannot be enabled or disabled");
    }
    node.enabled_ = enabled;
    changed();
    return {};
}

std::expected<void, std::string> PageMenus::set_checked(PageMenuNode& node, bool checked) {
    if (!node.has_checked())
        return std::unexpected(page_menu_kind_phrase(node.kind()) + " has no check mark");
    node.checked_ = checked;
    changed();
    return {};
}

std::expected<void, std::string> PageMenus::set_accelerator(
    PageMenuNode& node, std::optional<KeyEquivalent> accelerator) {
    if (!node.has_accelerator()) {
        return std::unexpected(page_menu_kind_phrase(node.kind()) +
                               " has no accelerator of its own");
    }
    node.accelerator_ = accelerator;
    changed();
    return {};
}

std::expected<void, std::string> PageMenus::set_icon(PageMenuNode& node,
                                                     std::shared_ptr<const Image> icon) {
    if (!node.has_icon()) {
        return std::unexpected(page_menu_kind_phrase(node.kind()) +
                               " has no icon (make an item of kind \"icon\")");
    }
    node.icon_ = std::move(icon);
    changed();
    return {};
}

PageMenuNodePtr PageMenus::find(const PageMenuNode& menu, std::string_view id) const {
    for (const PageMenuNodePtr& item : menu.items()) {
        if (item->id() == id) return item;
        if (PageMenuNodePtr found = find(*item, id)) return found;
    }
    return nullptr;
}

PageMenuSnapshot PageMenus::snapshot(const PageMenuNode& node) const {
    PageMenuSnapshot shot{
        .key = node.key(),
        .id = node.id(),
        .kind = node.kind(),
        .predefined = node.predefined(),
        .text = node.text(),
        .enabled = node.enabled(),
        .checked = node.checked(),
        .accelerator = node.accelerator(),
        .accelerator_text = node.accelerator() ? accelerator_text(*node.accelerator()) : "",
        .icon = node.icon(),
        .items = {},
    };
    if (node.predefined()) {
        if (const MenuItem* standard = standard_item(standard_.entries, *node.predefined())) {
            if (const auto* item = std::get_if<StandardItem>(&standard->kind)) {
                shot.accelerator = item->key_equivalent;
                if (item->key_equivalent)
                    shot.accelerator_text = accelerator_text(*item->key_equivalent);
            }
        }
    }
    shot.items.reserve(node.items().size());
    for (const PageMenuNodePtr& item : node.items()) shot.items.push_back(snapshot(*item));
    return shot;
}

MenuBar PageMenus::menu_bar(const PageMenuNode& menu) const {
    const auto convert = [this](const auto& self, const PageMenuNode& node) -> MenuItem {
        const std::string label = remove_ampersands(node.text());
        switch (node.kind()) {
            case PageMenuKind::menu:
            case PageMenuKind::submenu: {
                Submenu submenu{model_id(node), label, {}, node.enabled()};
                submenu.items.reserve(node.items().size());
                for (const PageMenuNodePtr& item : node.items()) {
                    submenu.items.push_back(self(self, *item));
                }
                return MenuItem{std::move(submenu)};
            }
            case PageMenuKind::separator:
                return MenuItem{SeparatorItem{model_id(node)}};
            case PageMenuKind::predefined: {
                const PredefinedCommand command =
                    node.predefined().value_or(PredefinedCommand::about);
                const MenuItem* standard = standard_item(standard_.entries, command);
                if (command == PredefinedCommand::about) {
                    const auto* about =
                        standard != nullptr ? std::get_if<AboutItem>(&standard->kind) : nullptr;
                    return MenuItem{AboutItem{model_id(node), label,
                                              about != nullptr ? about->about : std::nullopt,
                                              node.enabled()}};
                }
                if (command == PredefinedCommand::services) {
                    return MenuItem{ServicesItem{model_id(node), label, node.enabled()}};
                }
                const auto* item =
                    standard != nullptr ? std::get_if<StandardItem>(&standard->kind) : nullptr;
                return MenuItem{StandardItem{
                    model_id(node), label, item != nullptr ? item->key_equivalent : std::nullopt,
                    command_entry(command).action.value_or(MenuAction::terminate), node.enabled()}};
            }
            case PageMenuKind::item:
            case PageMenuKind::check:
            case PageMenuKind::icon:
                break;
        }
        CustomItem item{model_id(node), node.key(),   label,       node.accelerator(),
                        node.enabled(), std::nullopt, std::nullopt};
        if (node.has_checked()) item.checked = node.checked();
        if (node.icon()) item.icon = menu_icon(node.icon());
        return MenuItem{std::move(item)};
    };
    MenuBar bar{model_id(menu), {}};
    bar.entries.reserve(menu.items().size());
    for (const PageMenuNodePtr& item : menu.items()) bar.entries.push_back(convert(convert, *item));
    return bar;
}

bool PageMenus::activate(std::uint64_t key) {
    const auto found = by_key_.find(key);
    if (found == by_key_.end()) return false;
    const PageMenuNodePtr node = found->second.lock();
    if (!node || !node->enabled()) return false;
    switch (node->kind()) {
        case PageMenuKind::check:
            node->checked_ = !node->checked_;
            changed();
            break;
        case PageMenuKind::item:
        case PageMenuKind::icon:
            break;
        default:
            return false;
    }
    if (on_activate_) on_activate_(*node);
    return true;
}

bool PageMenus::activate(const PageMenuNode& menu, std::string_view id) {
    const PageMenuNodePtr item = find(menu, id);
    return item && activate(item->key());
}

std::uint64_t PageMenus::observe(Observer observer) {
    const std::uint64_t id = next_observer_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void PageMenus::unobserve(std::uint64_t observer_id) { observers_.erase(observer_id); }

void PageMenus::changed() {
    ++revision_;
    // Copied: an observer may add or remove observers.
    std::vector<Observer> observers;
    observers.reserve(observers_.size());
    for (const auto& [id, observer] : observers_) observers.push_back(observer);
    for (const Observer& observer : observers) observer();
}

}  // namespace tallowick::shell::bridge
