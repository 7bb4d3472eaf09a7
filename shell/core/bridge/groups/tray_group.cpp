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

std::string invalid(const Call& call, std::string_view name, std::string_view expected) {
    return "invalid argument \"" + std::string(name) + "\" for " + std::string(call.group) + "|" +
           std::string(call.operation) + ": expected " + std::string(expected);
}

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
class TrayIcons {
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

// The argument `name`: nullptr when absent.
std::expected<const Json*, std::string> field(const Call& call, std::string_view name) {
    auto args = arguments(call);
    if (!args) return std::unexpected(args.error());
    const auto found = (*args)->find(name);
    return found == (*args)->end() ? nullptr : &*found;
}

// Whether an argument must be given (the setters) or may be left out (new's options).
enum class Presence : std::uint8_t { required, optional };

template <class T>
using Setting = std::expected<std::optional<T>, std::string>;  // nullopt: left out

Setting<bool> bool_setting(const Call& call, std::string_view name, Presence presence) {
    auto value = field(call, name);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr && presence == Presence::optional) return std::optional<bool>();
    if (*value == nullptr || !(*value)->is_boolean()) {
        return std::unexpected(invalid(call, name, "true or false"));
    }
    return std::optional<bool>((*value)->get<bool>());
}

// A text or null (null: back to the default, given as an empty optional inside).
Setting<std::optional<std::string>> text_setting(const Call& call, std::string_view name,
                                                 Presence presence) {
    using Value = std::optional<std::string>;
    auto value = field(call, name);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr && presence == Presence::optional) return std::optional<Value>();
    if (*value == nullptr || !((*value)->is_string() || (*value)->is_null())) {
        return std::unexpected(invalid(call, name, "a text or null"));
    }
    if ((*value)->is_null()) return std::optional<Value>(Value());
    const auto& text = (*value)->get_ref<const std::string&>();
    if (auto checked = check_text_argument(call.group, call.operation, name, text); !checked) {
        return std::unexpected(checked.error());
    }
    return std::optional<Value>(Value(text));
}

// A resource id of `kind`, or null.
Setting<std::optional<std::shared_ptr<void>>> resource_setting(const Call& call,
                                                               std::string_view name,
                                                               Presence presence,
                                                               const ResourceTable& resources,
                                                               ResourceKind kind) {
    using Value = std::optional<std::shared_ptr<void>>;
    auto value = field(call, name);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr && presence == Presence::optional) return std::optional<Value>();
    if (*value != nullptr && (*value)->is_null()) return std::optional<Value>(Value());
    if (*value == nullptr || !(*value)->is_number_unsigned() ||
        (*value)->get<std::uint64_t>() > 0xFFFFFFFFu) {
        return std::unexpected(
            invalid(call, name, "the id of " + a_resource_kind(kind) + ", or null"));
    }
    auto found = resources.get(static_cast<std::uint32_t>((*value)->get<std::uint64_t>()), kind);
    if (!found) return std::unexpected(found.error());
    return std::optional<Value>(Value(std::move(*found)));
}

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

// The named settings of `call`, each checked.
std::expected<TraySettings, std::string> read_settings(
    const Call& call, std::initializer_list<std::string_view> names, Presence presence,
    const ResourceTable& resources) {
    TraySettings settings;
    for (const std::string_view name : names) {
        if (name == "icon") {
            auto image = resource_setting(call, name, presence, resources, ResourceKind::image);
            if (!image) return std::unexpected(image.error());
            if (!*image) continue;
            if (!**image) {
                settings.icon.emplace();
                continue;
            }
            auto picture = tray_icon_image(*std::static_pointer_cast<Image>(***image));
            if (!picture) return std::unexpected(picture.error());
            settings.icon.emplace(std::move(*picture));
        } else if (name == "menu") {
            auto menu = resource_setting(call, name, presence, resources, ResourceKind::menu);
            if (!menu) return std::unexpected(menu.error());
            if (!*menu) continue;
            settings.menu =
                **menu ? std::static_pointer_cast<PageMenuNode>(***menu) : PageMenuNodePtr();
        } else if (name == "title" || name == "tooltip" || name == "path" ||
                   name == "tempDirPath") {
            auto text = text_setting(call, name, presence);
            if (!text) return std::unexpected(text.error());
            if (!*text) continue;
            auto& target = name == "title"     ? settings.title
                           : name == "tooltip" ? settings.tooltip
                                               : settings.temp_dir_path;
            target = std::move(**text);
        } else {
            auto flag = bool_setting(call, name, presence);
            if (!flag) return std::unexpected(flag.error());
            if (!*flag) continue;
            auto& target = name == "showMenuOnLeftClick" ? settings.show_menu_on_left_click
                           : name == "visible"           ? settings.visible
                                                         : settings.icon_as_template;
            target = **flag;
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
std::expected<std::shared_ptr<TrayIcon>, std::string> icon_argument(const Call& call,
                                                                    ResourceTable& resources) {
    auto id = u32_argument(call, "rid");
    if (!id) return std::unexpected(id.error());
    auto found = resources.get(*id, ResourceKind::tray_icon);
    if (!found) return std::unexpected(found.error());
    return std::static_pointer_cast<TrayIcon>(*found);
}

// A setter: {rid, <name>}.
Operation setter(const std::shared_ptr<TrayIcons>& icons, std::string_view name) {
    return answer_now([icons, name](const Call& call) -> Answer {
        auto icon = icon_argument(call, icons->resources);
        if (!icon) return std::unexpected(icon.error());
        auto settings = read_settings(call, {name}, Presence::required, icons->resources);
        if (!settings) return std::unexpected(settings.error());
        apply(**icon, *settings, *icons);
        return Json();
    });
}

}  // namespace

OperationGroup tray_group(Host& host, ResourceTable& resources, EventHub& events, PageMenus& menus,
                          TrayDefaults defaults) {
    auto icons = std::make_shared<TrayIcons>(host, resources, events, menus, std::move(defaults));
    OperationGroup group;
    // {id?, icon?, title?, tooltip?, menu?, showMenuOnLeftClick?, visible?, iconAsTemplate?,
    //  tempDirPath?}: answered once the desktop has taken the item.
    group["new"] = [icons](Call& call) {
        const auto fail = [&call](std::string text) {
            call.responder.answer(Reply::failure(std::move(text)));
        };
        auto id = text_setting(call, "id", Presence::optional);
        if (!id) return fail(id.error());
        if (*id && !**id) return fail(invalid(call, "id", "a text"));
        auto settings = read_settings(call,
                                      {"icon", "title", "tooltip", "menu", "showMenuOnLeftClick",
                                       "visible", "iconAsTemplate", "tempDirPath"},
                                      Presence::optional, icons->resources);
        if (!settings) return fail(settings.error());
        const std::string name = *id ? ***id : icons->unused_id();
        if (icons->taken(name))
            return fail("there is already a tray icon with the id \"" + name + "\"");

        TrayItemProperties properties;
        properties.id = name;
        properties.title = icons->defaults.title;
        properties.icon_name = icons->defaults.icon_name;
        auto icon = std::make_shared<TrayIcon>(icons, std::move(properties));
        apply(*icon, *settings, *icons);
        icons->by_id.insert_or_assign(name, icon);

        auto responder = std::make_shared<Responder>(std::move(call.responder));
        std::weak_ptr<TrayIcons> owner = icons;
        icons->host.create_status_item(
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
    };
    // {id}: the tray icon's resource id, or null.
    group["get_by_id"] = answer_now([icons](const Call& call) -> Answer {
        auto id = text_argument(call, "id");
        if (!id) return std::unexpected(id.error());
        const auto icon = icons->find(*id);
        return icon ? Json(icon->rid) : Json();
    });
    // {id}: takes the item off the desktop and releases its resource id.
    group["remove_by_id"] = answer_now([icons](const Call& call) -> Answer {
        auto id = text_argument(call, "id");
        if (!id) return std::unexpected(id.error());
        const auto icon = icons->find(*id);
        if (!icon) return std::unexpected("there is no tray icon with the id \"" + *id + "\"");
        if (auto closed = icons->resources.close(icon->rid); !closed) {
            return std::unexpected(closed.error());
        }
        return Json();
    });
    group["set_icon"] = setter(icons, "icon");
    group["set_icon_as_template"] = setter(icons, "asTemplate");
    group["set_menu"] = setter(icons, "menu");
    group["set_show_menu_on_left_click"] = setter(icons, "showMenuOnLeftClick");
    group["set_temp_dir_path"] = setter(icons, "path");
    group["set_title"] = setter(icons, "title");
    group["set_tooltip"] = setter(icons, "tooltip");
    group["set_visible"] = setter(icons, "visible");
    return group;
}

}  // namespace tallowick::shell::bridge
