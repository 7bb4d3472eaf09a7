#pragma once
// Menus that pages build through the bridge (the menu group): menus, submenus and items,
// kept as shared objects in the resource table. An item may appear in several menus at
// once; a change of its text, enabled or checked state shows wherever it appears.
//
// Every change goes through PageMenus, which counts changes (`revision`) and tells its
// observers, so that whatever shows a menu (the window's menu bar, a tray icon's menu)
// can show it again. What is shown is read as a plain tree (`snapshot`); choosing an
// item is reported back with `activate`. Portable: no toolkit types.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "about_info.h"
#include "image.h"
#include "key_equivalent.h"
#include "menu_model.h"

namespace tallowick::shell::bridge {

// The event raised when the user chooses an item of a page's menu; its payload is
// {id}: the item's identifier.
inline constexpr std::string_view kMenuItemActivated = "menu-item-activated";

enum class PageMenuKind : std::uint8_t {
    menu,        // a menu of its own: a menu bar, a pop-up menu or a tray icon's menu
    submenu,     // an item that opens a menu
    item,        // a plain item
    check,       // an item with a check mark that turns on and off when chosen
    icon,        // a plain item with a picture
    separator,   // a line between items
    predefined,  // a standard command (Copy, Quit, ...), carried out by the shell
};

// "menu", "submenu", "item", "check", "icon", "separator", "predefined".
[[nodiscard]] std::string_view page_menu_kind_name(PageMenuKind kind);
[[nodiscard]] std::optional<PageMenuKind> parse_page_menu_kind(std::string_view name);
// For messages: "a menu", "an item", "a check item", "a separator", ...
[[nodiscard]] std::string page_menu_kind_phrase(PageMenuKind kind);

// The standard commands a page may put into its menus as predefined items.
enum class PredefinedCommand : std::uint8_t {
    about,
    services,
    hide,
    hide_others,
    quit,
    close_window,
    undo,
    redo,
    cut,
    copy,
    paste,
    select_all,
    fullscreen,
    minimize,
    zoom,
};

// "about", "services", "hide", "hide-others", "quit", "close-window", "undo", "redo",
// "cut", "copy", "paste", "select-all", "fullscreen", "minimize", "zoom".
[[nodiscard]] std::string_view predefined_command_name(PredefinedCommand command);
[[nodiscard]] std::optional<PredefinedCommand> parse_predefined_command(std::string_view name);

// A keyboard shortcut as pages write it: modifiers and one key joined by "+", e.g.
// "Command+Shift+Z" (names are case-insensitive; see parse_accelerator in page_menu.cpp
// for the accepted names). It maps onto the standard menu's key equivalents, so it
// reads on Linux as the standard menu's shortcuts do (Command is Ctrl).
[[nodiscard]] std::expected<KeyEquivalent, std::string> parse_accelerator(std::string_view text);
// The canonical text of a key equivalent, e.g. "Command+Shift+Z".
[[nodiscard]] std::string accelerator_text(const KeyEquivalent& key);

// One menu, submenu or item. Read freely; change only through PageMenus.
class PageMenuNode {
public:
    [[nodiscard]] PageMenuKind kind() const { return kind_; }
    // The page's identifier for the item (given when made, or generated).
    [[nodiscard]] const std::string& id() const { return id_; }
    // Unique within the process and never reused: how the shell names the item when it
    // shows it, and what `PageMenus::activate` takes.
    [[nodiscard]] std::uint64_t key() const { return key_; }
    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] bool enabled() const { return enabled_; }
    [[nodiscard]] bool checked() const { return checked_; }
    [[nodiscard]] const std::optional<KeyEquivalent>& accelerator() const { return accelerator_; }
    [[nodiscard]] const std::shared_ptr<const Image>& icon() const { return icon_; }
    [[nodiscard]] std::optional<PredefinedCommand> predefined() const { return predefined_; }
    // The items of a menu or submenu, in order.
    [[nodiscard]] const std::vector<std::shared_ptr<PageMenuNode>>& items() const { return items_; }

    // Whether the kind has a text, an enabled state, a check mark, a shortcut, a picture,
    // or items of its own.
    [[nodiscard]] bool has_text() const;
    [[nodiscard]] bool has_enabled() const;
    [[nodiscard]] bool has_checked() const { return kind_ == PageMenuKind::check; }
    [[nodiscard]] bool has_accelerator() const;
    [[nodiscard]] bool has_icon() const { return kind_ == PageMenuKind::icon; }
    [[nodiscard]] bool has_items() const {
        return kind_ == PageMenuKind::menu || kind_ == PageMenuKind::submenu;
    }

private:
    friend class PageMenus;
    PageMenuKind kind_ = PageMenuKind::item;
    std::string id_;
    std::uint64_t key_ = 0;
    std::string text_;
    bool enabled_ = true;
    bool checked_ = false;
    std::optional<KeyEquivalent> accelerator_;
    std::shared_ptr<const Image> icon_;
    std::optional<PredefinedCommand> predefined_;
    std::vector<std::shared_ptr<PageMenuNode>> items_;
};

using PageMenuNodePtr = std::shared_ptr<PageMenuNode>;

// A menu as it stands at one moment, as a plain tree: what a port shows.
struct PageMenuSnapshot {
    std::uint64_t key = 0;  // for PageMenus::activate
    std::string id;
    PageMenuKind kind = PageMenuKind::item;
    std::optional<PredefinedCommand> predefined;
    std::string text;  // as the page set it (see shown_label for what a menu shows)
    bool enabled = true;
    bool checked = false;
    std::optional<KeyEquivalent> accelerator;
    std::string accelerator_text;  // "" when none, else e.g. "Command+Q"
    std::shared_ptr<const Image> icon;
    std::vector<PageMenuSnapshot> items;
    friend bool operator==(const PageMenuSnapshot&, const PageMenuSnapshot&) = default;
};

// What a new object is made with. Fields a kind does not have are ignored.
struct PageMenuOptions {
    PageMenuKind kind = PageMenuKind::item;
    std::optional<std::string> id{};  // generated when absent
    std::string text{};
    bool enabled = true;
    bool checked = false;
    std::optional<KeyEquivalent> accelerator{};
    std::shared_ptr<const Image> icon{};
    std::optional<PredefinedCommand> predefined{};  // required for `predefined`
    std::vector<PageMenuNodePtr> items{};           // for menu and submenu
};

// Bounds on what one menu holds, the items of its submenus counted wherever they appear (a
// submenu may be an item of several menus, or several times of one): every walk of a
// menu, to show, copy or search it, takes time and stack in proportion.
inline constexpr std::size_t kMaxMenuEntries = 10'000;
inline constexpr std::size_t kMaxMenuDepth = 16;  // levels of items below a menu

class PageMenus {
public:
    // `standard` is the application's standard menu bar (build_default_menu): predefined
    // items take their labels, shortcuts and About values from it.
    explicit PageMenus(MenuBar standard);

    [[nodiscard]] std::expected<PageMenuNodePtr, std::string> make(PageMenuOptions options);
    // A new menu holding the standard menu bar's submenus and items, each a new object of
    // its own (its commands as predefined items).
    [[nodiscard]] PageMenuNodePtr make_default_menu();

    // Changes. Each fails, changing nothing, when the object lacks what is changed, a
    // position is out of range, an item would end up inside itself, or a menu would go
    // past kMaxMenuEntries or kMaxMenuDepth.
    [[nodiscard]] std::expected<void, std::string> insert(const PageMenuNodePtr& menu,
                                                          std::span<const PageMenuNodePtr> items,
                                                          std::size_t position);
    [[nodiscard]] std::expected<void, std::string> append(const PageMenuNodePtr& menu,
                                                          std::span<const PageMenuNodePtr> items);
    [[nodiscard]] std::expected<void, std::string> remove(const PageMenuNodePtr& menu,
                                                          const PageMenuNode& item);
    [[nodiscard]] std::expected<PageMenuNodePtr, std::string> remove_at(const PageMenuNodePtr& menu,
                                                                        std::size_t position);
    [[nodiscard]] std::expected<void, std::string> set_text(PageMenuNode& node, std::string text);
    [[nodiscard]] std::expected<void, std::string> set_enabled(PageMenuNode& node, bool enabled);
    [[nodiscard]] std::expected<void, std::string> set_checked(PageMenuNode& node, bool checked);
    [[nodiscard]] std::expected<void, std::string> set_accelerator(
        PageMenuNode& node, std::optional<KeyEquivalent> accelerator);
    [[nodiscard]] std::expected<void, std::string> set_icon(PageMenuNode& node,
                                                            std::shared_ptr<const Image> icon);

    // The first item in `menu` or its submenus (depth first) with the page identifier `id`.
    [[nodiscard]] PageMenuNodePtr find(const PageMenuNode& menu, std::string_view id) const;

    [[nodiscard]] PageMenuSnapshot snapshot(const PageMenuNode& node) const;
    // `menu` in the shape of the standard menu model, as a port shows it (items left out
    // on Linux are still in it: see linux_menu_bar). Its entries are the menu's items;
    // page items are CustomItems, predefined ones standard items of the standard model.
    [[nodiscard]] MenuBar menu_bar(const PageMenuNode& menu) const;

    // The user chose the item with `key`: a check item turns over first, then the
    // activation handler hears of it. False when no such item lives or it is disabled.
    // Predefined items are carried out by whatever shows them, not here.
    bool activate(std::uint64_t key);
    // The same for the first item with the page identifier `id` in `menu`.
    bool activate(const PageMenuNode& menu, std::string_view id);

    using ActivationHandler = std::function<void(const PageMenuNode& item)>;
    void set_activation_handler(ActivationHandler handler) { on_activate_ = std::move(handler); }

    // Counts every change to any object; observers are told after each one.
    [[nodiscard]] std::uint64_t revision() const { return revision_; }
    using Observer = std::function<void()>;
    std::uint64_t observe(Observer observer);
    void unobserve(std::uint64_t observer_id);

private:
    void changed();
    [[nodiscard]] PageMenuNodePtr adopt(PageMenuNode node);
    // Whether every object that lives keeps within kMaxMenuEntries and kMaxMenuDepth.
    [[nodiscard]] std::expected<void, std::string> check_bounds() const;

    MenuBar standard_;
    std::uint64_t next_key_ = 1;
    std::map<std::uint64_t, std::weak_ptr<PageMenuNode>> by_key_;
    ActivationHandler on_activate_;
    std::uint64_t revision_ = 0;
    std::map<std::uint64_t, Observer> observers_;
    std::uint64_t next_observer_ = 1;
};

}  // namespace tallowick::shell::bridge
