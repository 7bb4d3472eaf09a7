// Status-bar items (tray icons) that pages create: the arguments of the tray operations,
// the items kept in the resource table, and the events their clicks raise. The platform
// port shows each item (Host::create_status_item) and reads what it shows from here.

#include <map>
#include <memory>
#include <optional>

#include "groups.h"
#include "page_menu.h"

namespace tallowick::shell::bridge {
namespace {

class TrayIcons;

// What choosing a page's own item in a tray menu activates: its key in PageMenus and the
// id the page gave it, by the menu item's id.
struct PageItem {
    std::uint64_t key = 0;
    std::string page_id;
};
using PageItems = std::map<std::string, PageItem, std::less<>>;

std::optional<TrayMenuItem> tray_item(const MenuItem& entry,
                                      const std::map<std::uint64_t, std::string>& page_ids,
                                      PageItems& page_items) {
    TrayMenuItem item;
    item.id = item_id(entry);
    if (const auto* custom = std::get_if<CustomItem>(&entry.kind)) {
        const auto page_id = page_ids.find(custom->key);
        page_items.insert_or_assign(
            item.id, PageItem{custom->key, page_id != page_ids.end() ? page_id->second : ""});
        item.label = custom->label;
        item.enabled = custom->enabled;
        item.checked = custom->checked;
    } else if (const auto* standard = std::get_if<StandardItem>(&entry.kind)) {
        item.label = standard->label;
        item.enabled = standard->enabled;
        item.action = standard->action;
    } else if (const auto* submenu = std::get_if<Submenu>(&entry.kind)) {
        item.label = submenu->title;
        item.enabled = submenu->enabled;
        for (const MenuItem& child : submenu->items) {
            if (auto made = tray_item(child, page_ids, page_items))
                item.children.push_back(std::move(*made));
        }
    } else if (std::holds_alternative<SeparatorItem>(entry.kind)) {
        item.kind = TrayMenuItem::Kind::separator;
    } else {
        return std::nullopt;  // About and Services belong to the application's menu bar
    }
    return item;
}

// A page's menu (PageMenus::menu_bar) as a tray icon shows it, its entries as the menu's;
// a separator left next to another, or at an end, by the items left out is dropped.
TrayMenu tray_menu(const MenuBar& menu, const std::map<std::uint64_t, std::string>& page_ids,
                   PageItems& page_items) {
    std::vector<TrayMenuItem> items;
    for (const MenuItem& entry : menu.entries) {
        if (auto made = tray_item(entry, page_ids, page_items)) items.push_back(std::move(*made));
    }
    return TrayMenu{tray_menu_items_without(std::move(items), [](const auto&) { return false; })};
}

// One item, kept in the resource table as a tray_icon. Reports from the desktop become
// events for the pages that listen.
class TrayIcon final : public StatusItemEvents {
    std::weak_ptr<TrayIcons> owner_;

public:
    TrayIcon(std::weak_ptr<TrayIcons> owner, TrayItemProperties properties)
        : owner_(std::move(owner)), properties(std::move(properties)) {}
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void clicked(TrayClick click, std::int32_t x, std::int32_t y) override;
    void scrolled(std::int32_t delta, TrayScrollOrientation orientation) override;
    std::expected<void, std::string> menu_item_activated(std::string_view item_id) override;
    void menu_opened(std::string_view /*item_id*/) override {}

    // Shows `next` and tells the desktop what changed.
    void update(TrayItemProperties next) {
        const std::vector<TrayChange> changes = tray_changes(properties, next);
        properties = std::move(next);
        if (item && !changes.empty()) item->properties_changed(changes);
    }
    // Shows the page menu `menu_node` as it is now (or no menu).
    void refresh_menu(const PageMenus& menus) {
        TrayMenu next;
        PageItems next_items;
        if (menu_node) {
            std::map<std::uint64_t, std::string> page_ids;
            const auto collect = [&page_ids](const auto& self,
                                             const PageMenuSnapshot& shot) -> void {
                page_ids.emplace(shot.key, shot.id);
                for (const PageMenuSnapshot& child : shot.items) self(self, child);
            };
            collect(collect, menus.snapshot(*menu_node));
            next = tray_menu(menus.menu_bar(*menu_node), page_ids, next_items);
        }
        page_items = std::move(next_items);
        if (next == menu) return;
        menu = std::move(next);
        if (item) item->menu_changed();
    }

    std::uint32_t rid = 0;  // 0 while the desktop has not yet taken the item
    TrayItemProperties properties;
    TrayMenu menu;
    PageMenuNodePtr menu_node;  // the page's menu shown, or none
    PageItems page_items;       // the page's own items in `menu`
    bool show_menu_on_left_click = true;
    bool icon_as_template = false;
    std::optional<std::string> temp_dir_path;
    // Declared last, so that it goes first, while what it reads is still here.
    std::unique_ptr<StatusItem> item;

private:
    void raise(std::string_view event, const Json& payload);
};

// The items of this process, by the id pages give them.
class TrayIcons : public std::enable_shared_from_this<TrayIcons> {
public:
    TrayIcons(Host& host, ResourceTable& resources, EventHub& events, PageMenus& menus,
              TrayDefaults defaults)
        : host(host),
          resources(resources),
          events(events),
          menus(menus),
          defaults(std::move(defaults)) {
        // Every change to any page menu may change a menu a tray icon shows.
        observer_ = menus.observe([this] { refresh_menus(); });
    }
    TrayIcons(const TrayIcons&) = delete;
    TrayIcons& operator=(const TrayIcons&) = delete;
    ~TrayIcons() { menus.unobserve(observer_); }

    void refresh_menus() {
        std::vector<std::shared_ptr<TrayIcon>> shown;
        for (const auto& [id, weak] : by_id) {
            if (auto icon = weak.lock(); icon && icon->menu_node) shown.push_back(std::move(icon));
        }
        for (const auto& icon : shown) icon->refresh_menu(menus);
    }

    // The item called `id` that the desktop has taken, or nullptr.
    std::shared_ptr<TrayIcon> find(std::string_view id) {
        const auto found = by_id.find(id);
        if (found == by_id.end()) return nullptr;
        std::shared_ptr<TrayIcon> icon = found->second.lock();
        if (!icon) {
            by_id.erase(found);
            return nullptr;
        }
        return icon->rid != 0 ? icon : nullptr;
    }
    // Whether `id` names an item, shown or on its way.
    bool taken(std::string_view id) {
        const auto found = by_id.find(id);
        if (found == by_id.end()) return false;
        if (found->second.expired()) {
            by_id.erase(found);
            return false;
        }
        return true;
    }
    std::string unused_id() {
        std::string id;
        do {
            id = "tray-icon-" + std::to_string(next_default_id++);
        } while (taken(id));
        return id;
    }

    Host& host;
    ResourceTable& resources;
    EventHub& events;
    PageMenus& menus;
    TrayDefaults defaults;
    std::map<std::string, std::weak_ptr<TrayIcon>, std::less<>> by_id;
    std::uint64_t next_default_id = 1;

private:
    std::uint64_t observer_ = 0;
};

void TrayIcon::raise(std::string_view event, const Json& payload) {
    if (auto owner = owner_.lock(); owner && rid != 0) owner->events.emit(event, payload);
}

void TrayIcon::clicked(TrayClick click, std::int32_t x, std::int32_t y) {
    const char* button = click == TrayClick::primary     ? "left"
                         : click == TrayClick::secondary ? "middle"
                                                         : "right";
    raise(kTrayIconClicked, {{"id", properties.id},
                             {"rid", rid},
                             {"button", button},
                             {"position", {{"x", x}, {"y", y}}}});
}

void TrayIcon::scrolled(std::int32_t delta, TrayScrollOrientation orientation) {
    raise(kTrayIconScrolled,
          {{"id", properties.id},
           {"rid", rid},
           {"delta", delta},
           {"orientation",
            orientation == TrayScrollOrientation::vertical ? "vertical" : "horizontal"}});
}

std::expected<void, std::string> TrayIcon::menu_item_activated(std::string_view item_id) {
    const TrayMenuItem* target = menu.find(item_id);
    if (target == nullptr) {
        return std::unexpected("there is no menu item \"" + std::string(item_id) + "\"");
    }
    auto owner = owner_.lock();
    if (!owner || !target->enabled || target->kind != TrayMenuItem::Kind::standard ||
        !target->children.empty()) {
        return {};
    }
    if (target->action) {
        owner->host.perform_menu_action(*target->action);
        return {};
    }
    const auto found = page_items.find(item_id);
    if (found == page_items.end()) return {};
    // Activating may change the menu (a check item turns over), and with it `page_items`.
    const PageItem page_item = found->second;
    if (owner->menus.activate(page_item.key)) {
        raise(kTrayMenuItemActivated, {{"id", page_item.page_id}, {"trayId", properties.id}});
    }
    return {};
}

// --- Arguments ---------------------------------------------------------------------------

// What a call asks to change; each member is set when the call gives it.
struct TraySettings {
    std::optional<std::optional<Image>> icon;
    std::optional<std::optional<std::string>> title;
    std::optional<std::optional<std::string>> tooltip;
    std::optional<PageMenuNodePtr> menu;  // a null pointer: no menu
    std::optional<bool> show_menu_on_left_click;
    std::optional<bool> visible;
    std::optional<bool> icon_as_template;
    std::optional<std::optional<std::string>> temp_dir_path;
};

// The settings a call gives, each checked: every argument of its schema but "rid" and
// "id" is one.
Result<TraySettings> read_settings(const Args& args, const ResourceTable& resources) {
    static constexpr std::string_view kNames[] = {
        "icon",    "title",          "tooltip",    "menu",        "showMenuOnLeftClick",
        "visible", "iconAsTemplate", "asTemplate", "tempDirPath", "path"};
    TraySettings settings;
    for (const std::string_view name : kNames) {
        if (!args.knows(name) || !args.given(name)) continue;
        if (name == "icon") {
            if (args.is_null(name)) {
                settings.icon.emplace();
                continue;
            }
            TRY_ASSIGN(image, resources.get(*args.optional_u32(name), ResourceKind::image));
            TRY_ASSIGN(picture, tray_icon_image(*std::static_pointer_cast<Image>(image)));
            settings.icon.emplace(std::move(picture));
        } else if (name == "menu") {
            if (args.is_null(name)) {
                settings.menu = PageMenuNodePtr();
                continue;
            }
            TRY_ASSIGN(menu, resources.get(*args.optional_u32(name), ResourceKind::menu));
            settings.menu = std::static_pointer_cast<PageMenuNode>(menu);
        } else if (name == "title" || name == "tooltip" || name == "path" ||
                   name == "tempDirPath") {
            auto& target = name == "title"     ? settings.title
                           : name == "tooltip" ? settings.tooltip
                                               : settings.temp_dir_path;
            target = args.optional_text(name);
        } else {
            auto& target = name == "showMenuOnLeftClick" ? settings.show_menu_on_left_click
                           : name == "visible"           ? settings.visible
                                                         : settings.icon_as_template;
            target = args.boolean(name);
        }
    }
    return settings;
}

// Applies `settings` to what `icon` keeps and shows.
void apply(TrayIcon& icon, const TraySettings& settings, const TrayIcons& icons) {
    const TrayDefaults& defaults = icons.defaults;
    if (settings.show_menu_on_left_click)
        icon.show_menu_on_left_click = *settings.show_menu_on_left_click;
    if (settings.icon_as_template) icon.icon_as_template = *settings.icon_as_template;
    if (settings.temp_dir_path) icon.temp_dir_path = *settings.temp_dir_path;
    if (settings.menu) {
        icon.menu_node = *settings.menu;
        icon.refresh_menu(icons.menus);
    }
    TrayItemProperties next = icon.properties;
    if (settings.icon) next.icon = *settings.icon;
    if (settings.title) next.title = settings.title->value_or(defaults.title);
    if (settings.tooltip) next.tooltip = settings.tooltip->value_or("");
    if (settings.visible)
        next.status = *settings.visible ? TrayStatus::active : TrayStatus::passive;
    // A click opens the menu only when there is one to open; without one the desktop
    // reports the click instead.
    next.item_is_menu = icon.show_menu_on_left_click && icon.menu_node != nullptr;
    icon.update(std::move(next));
}

// The tray icon a call names by its resource id "rid".
Result<std::shared_ptr<TrayIcon>> icon_argument(const Args& args, ResourceTable& resources) {
    TRY_ASSIGN(found, resources.get(args.u32("rid"), ResourceKind::tray_icon));
    return std::static_pointer_cast<TrayIcon>(found);
}

// A setter: {rid, <setting>}.
Answer set(TrayIcons& icons, const Call&, const Args& args) {
    TRY_ASSIGN(icon, icon_argument(args, icons.resources));
    TRY_ASSIGN(settings, read_settings(args, icons.resources));
    apply(*icon, settings, icons);
    return Json();
}

// {id?, icon?, title?, tooltip?, menu?, showMenuOnLeftClick?, visible?, iconAsTemplate?,
//  tempDirPath?}: answered once the desktop has taken the item.
void make_icon(TrayIcons& icons, Call& call, const Args& args) {
    const auto fail = [&call](std::string text) {
        call.responder.answer(Reply::failure(std::move(text)));
    };
    if (args.is_null("id")) return fail(invalid_argument_text(call, "id", "a text"));
    auto settings = read_settings(args, icons.resources);
    if (!settings) return fail(settings.error());
    const auto given_id = args.optional_text("id");
    const std::string name = given_id ? *given_id : icons.unused_id();
    if (icons.taken(name)) return fail("there is already a tray icon with the id \"" + name + "\"");

    TrayItemProperties properties;
    properties.id = name;
    properties.title = icons.defaults.title;
    properties.icon_name = icons.defaults.icon_name;
    auto icon = std::make_shared<TrayIcon>(icons.weak_from_this(), std::move(properties));
    apply(*icon, *settings, icons);
    icons.by_id.insert_or_assign(name, icon);

    auto responder = std::make_shared<Responder>(std::move(call.responder));
    std::weak_ptr<TrayIcons> owner = icons.weak_from_this();
    icons.host.create_status_item(
        {icon->properties, icon->menu, *icon},
        [owner, icon, responder](std::expected<std::unique_ptr<StatusItem>, std::string> item) {
            auto icons = owner.lock();
            if (!icons) return;  // the shell is going: the item goes with `icon`
            if (!item) {
                icons->by_id.erase(icon->properties.id);
                responder->answer(Reply::failure(std::move(item.error())));
                return;
            }
            icon->item = std::move(*item);
            icon->rid = icons->resources.add(ResourceKind::tray_icon, icon);
            responder->answer(Reply::success(Json(icon->rid)));
        });
}

const ArgSpec kTrayRid = arg::u32("rid");

// A setter's row: {rid, <setting>}.
OperationRow<TrayIcons> setter(std::string_view name, ArgSpec setting,
                               std::string_view arguments_note, std::string_view result) {
    return {.name = name,
            .args = {kTrayRid, std::move(setting)},
            .arguments_note = arguments_note,
            .result = result,
            .result_type = "null",
            .answer = &set};
}

const OperationTable<TrayIcons>& tray_operations() {
    static const OperationTable<TrayIcons> table = {
        {.name = "new",
         .args = {arg::optional_text("id").typed("string"),
                  arg::resource_or_null("icon", ResourceKind::image).optional(),
                  arg::optional_text("title"), arg::optional_text("tooltip"),
                  arg::resource_or_null("menu", ResourceKind::menu).optional(),
                  arg::boolean("showMenuOnLeftClick").optional(),
                  arg::boolean("visible").optional(), arg::boolean("iconAsTemplate").optional(),
                  arg::optional_text("tempDirPath")},
         .arguments_note = " (all optional; see below)",
         .result = "the tray icon's resource id, once the status bar has taken the icon",
         .result_type = "number",
         .answer_later = &make_icon},
        {.name = "get_by_id",
         .args = {arg::text("id")},
         .result = "the resource id of the tray icon with that `id`, or `null`",
         .result_type = "number | null",
         .answer = [](TrayIcons& icons, const Call&, const Args& args) -> Answer {
             const auto icon = icons.find(args.text("id"));
             return icon ? Json(icon->rid) : Json();
         }},
        // Takes the item off the desktop and releases its resource id.
        {.name = "remove_by_id",
         .args = {arg::text("id")},
         .result = "`null`; the icon leaves the status bar and its resource id is released "
                   "(error for an unknown `id`)",
         .result_type = "null",
         .answer = [](TrayIcons& icons, const Call&, const Args& args) -> Answer {
             const std::string& id = args.text("id");
             const auto icon = icons.find(id);
             if (!icon) return std::unexpected("there is no tray icon with the id \"" + id + "\"");
             TRY(icons.resources.close(icon->rid));
             return Json();
         }},
        setter("set_icon", arg::resource_or_null("icon", ResourceKind::image),
               ": an image id, or `null` for the application's own icon", "`null`"),
        setter("set_title", arg::text_or_null("title"),
               ": a text, or `null` for the application's name", "`null`"),
        setter("set_tooltip", arg::text_or_null("tooltip"), ": a text, or `null` for none",
               "`null`"),
        setter("set_menu", arg::resource_or_null("menu", ResourceKind::menu),
               ": a menu id (`plugin:menu|new` with kind `\"menu\"`), or `null` for none",
               "`null`"),
        setter("set_show_menu_on_left_click", arg::boolean("showMenuOnLeftClick"),
               ": `true` or `false`", "`null`"),
        setter("set_visible", arg::boolean("visible"), ": `true` or `false`", "`null`"),
        setter("set_icon_as_template", arg::boolean("asTemplate"), ": `true` or `false`",
               "`null`; accepted and kept, no effect on Linux (template icons are a macOS "
               "notion)"),
        setter("set_temp_dir_path", arg::text_or_null("path"), ": a text, or `null`",
               "`null`; accepted and kept, no effect on Linux: the icon's pixels travel over "
               "D-Bus, so no file is written"),
    };
    return table;
}

}  // namespace

OperationGroup tray_group(Host& host, ResourceTable& resources, EventHub& events, PageMenus& menus,
                          TrayDefaults defaults) {
    auto icons = std::make_shared<TrayIcons>(host, resources, events, menus, std::move(defaults));
    return make_group(tray_operations(), *icons, icons);
}

std::vector<OperationDoc> tray_operation_docs() { return docs_of(tray_operations()); }

}  // namespace tallowick::shell::bridge
