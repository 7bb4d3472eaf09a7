// The menu group: pages build menus, submenus and items (page_menu.h), keep them in the
// resource table, show a menu as the window's menu bar or as a pop-up menu, and hear of
// the items the user chooses through the event "menu-item-activated".

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "groups.h"
#include "page_menu.h"

namespace tallowick::shell::bridge {
namespace {

std::string where(const Call& call) {
    return std::string(call.group) + "|" + std::string(call.operation);
}

std::string invalid(const Call& call, std::string_view name, std::string_view expected) {
    return "invalid argument \"" + std::string(name) + "\" for " + where(call) + ": expected " +
           std::string(expected);
}

std::expected<std::optional<Json>, std::string> optional_argument(const Call& call,
                                                                  std::string_view name) {
    auto value = any_argument(call, name);
    if (!value) return std::unexpected(value.error());
    if (value->is_null()) return std::optional<Json>();
    return std::optional<Json>(std::move(*value));
}

std::expected<bool, std::string> bool_argument(const Call& call, std::string_view name,
                                               std::optional<bool> fallback = std::nullopt) {
    auto value = optional_argument(call, name);
    if (!value) return std::unexpected(value.error());
    if (!*value && fallback) return *fallback;
    if (!*value || !(*value)->is_boolean())
        return std::unexpected(invalid(call, name, "true or false"));
    return (*value)->get<bool>();
}

std::expected<std::uint32_t, std::string> id_of(const Call& call, std::string_view name,
                                                const Json& value) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0xFFFFFFFFu) {
        return std::unexpected(invalid(call, name, "a resource id (an unsigned 32-bit integer)"));
    }
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

// What the group keeps besides the objects: the menu shown as the menu bar, and the
// resource id under which each object was last handed to a page.
class MenuState {
public:
    MenuState(Host& host, ResourceTable& resources, PageMenus& menus, MenuRegistry& registry)
        : host_(host), resources_(resources), menus_(menus), registry_(registry) {
        observer_ = menus_.observe([this] { refresh_menu_bar(); });
    }
    ~MenuState() { menus_.unobserve(observer_); }
    MenuState(const MenuState&) = delete;
    MenuState& operator=(const MenuState&) = delete;

    Host& host() { return host_; }
    PageMenus& menus() { return menus_; }

    // Opens `menu` as a pop-up menu in the window `window_label`.
    std::expected<void, std::string> popup(std::string_view window_label, const PageMenuNode& menu,
                                           std::optional<Point> position) {
        const auto application_menu = registry_.application_menu();
        return host_.popup_menu(window_label, menus_.menu_bar(menu), position,
                                application_menu.get());
    }

    // The menu, submenu or item whose resource id is `value`, the argument `name`.
    std::expected<PageMenuNodePtr, std::string> object(const Call& call, std::string_view name,
                                                       const Json& value) {
        auto id = id_of(call, name, value);
        if (!id) return std::unexpected(id.error());
        const std::optional<ResourceKind> kind = resources_.kind_of(*id);
        if (!kind)
            return std::unexpected("there is no resource with the identifier " +
                                   std::to_string(*id));
        if (*kind != ResourceKind::menu && *kind != ResourceKind::menu_item) {
            return std::unexpected("the resource " + std::to_string(*id) + " is " +
                                   a_resource_kind(*kind) + ", not a menu or menu item");
        }
        auto found = resources_.get(*id, *kind);
        if (!found) return std::unexpected(found.error());
        return std::static_pointer_cast<PageMenuNode>(*found);
    }
    std::expected<PageMenuNodePtr, std::string> object(const Call& call, std::string_view name) {
        auto value = any_argument(call, name);
        if (!value) return std::unexpected(value.error());
        return object(call, name, *value);
    }
    // An object that holds items: a menu or a submenu.
    std::expected<PageMenuNodePtr, std::string> container(const Call& call, std::string_view name) {
        auto node = object(call, name);
        if (node && !(*node)->has_items()) {
            return std::unexpected(
                invalid(call, name, "a menu or submenu, not " + std::string(an(**node))));
        }
        return node;
    }
    // The argument `name`: one object id or an array of them.
    std::expected<std::vector<PageMenuNodePtr>, std::string> objects(const Call& call,
                                                                     std::string_view name) {
        auto value = any_argument(call, name);
        if (!value) return std::unexpected(value.error());
        std::vector<PageMenuNodePtr> nodes;
        if (!value->is_array()) {
            auto node = object(call, name, *value);
            if (!node) return std::unexpected(node.error());
            nodes.push_back(std::move(*node));
            return nodes;
        }
        for (const Json& item : *value) {
            auto node = object(call, name, item);
            if (!node) return std::unexpected(node.error());
            nodes.push_back(std::move(*node));
        }
        return nodes;
    }

    // {rid, id, kind}. An object whose id the page has closed gets a new one.
    Json describe(const PageMenuNodePtr& node) {
        const ResourceKind kind =
            node->kind() == PageMenuKind::menu ? ResourceKind::menu : ResourceKind::menu_item;
        std::uint32_t& rid = rids_[node->key()];
        const auto kept = rid != 0 ? resources_.get(rid, kind)
                                   : std::expected<std::shared_ptr<void>, std::string>();
        if (rid == 0 || !kept || kept->get() != node.get()) rid = resources_.add(kind, node);
        return {{"rid", rid}, {"id", node->id()}, {"kind", page_menu_kind_name(node->kind())}};
    }

    // Shows `menu` as the menu bar from now on, and again after each change.
    std::expected<void, std::string> show_as_menu_bar(PageMenuNodePtr menu) {
        MenuBar bar = menus_.menu_bar(*menu);
        if (auto shown = install(bar); !shown) return shown;
        menu_bar_ = std::move(menu);
        shown_bar_ = std::move(bar);
        return {};
    }

    static std::string an(const PageMenuNode& node) { return page_menu_kind_phrase(node.kind()); }

private:
    void refresh_menu_bar() {
        if (!menu_bar_) return;
        MenuBar bar = menus_.menu_bar(*menu_bar_);
        if (bar == shown_bar_) return;
        // The bar was shown before, so the port can show it; should it fail now, the
        // previous bar stays and the next change tries again.
        if (install(bar)) shown_bar_ = std::move(bar);
    }

    // Shows `bar` as the application's menu bar and keeps it as the application menu.
    std::expected<void, std::string> install(const MenuBar& bar) {
        AppMenuHost* app_menu = host_.app_menu_host();
        if (app_menu == nullptr) {
            return std::unexpected(std::string(Host::kUnavailable));
        }
        if (auto installed = install_app_menu(bar, *app_menu); !installed) {
            return std::unexpected(installed.error().message);
        }
        registry_.set_application_menu(bar);
        return {};
    }

    Host& host_;
    ResourceTable& resources_;
    PageMenus& menus_;
    MenuRegistry& registry_;
    std::uint64_t observer_ = 0;
    std::map<std::uint64_t, std::uint32_t> rids_;
    PageMenuNodePtr menu_bar_;
    MenuBar shown_bar_;
};

using StatePtr = std::shared_ptr<MenuState>;

// The arguments of `new`.
std::expected<PageMenuOptions, std::string> new_options(const Call& call, MenuState& state,
                                                        ResourceTable& resources) {
    PageMenuOptions options;
    auto kind_name = text_argument(call, "kind");
    if (!kind_name) return std::unexpected(kind_name.error());
    const auto kind = parse_page_menu_kind(*kind_name);
    if (!kind) {
        return std::unexpected(invalid(call, "kind",
                                       "\"menu\", \"submenu\", \"item\", \"check\", \"icon\", "
                                       "\"separator\" or \"predefined\""));
    }
    options.kind = *kind;
    auto id = optional_text_argument(call, "id");
    if (!id) return std::unexpected(id.error());
    options.id = std::move(*id);
    auto text = optional_text_argument(call, "text");
    if (!text) return std::unexpected(text.error());
    options.text = text->value_or("");
    auto enabled = bool_argument(call, "enabled", true);
    if (!enabled) return std::unexpected(enabled.error());
    options.enabled = *enabled;
    auto checked = bool_argument(call, "checked", false);
    if (!checked) return std::unexpected(checked.error());
    options.checked = *checked;
    auto accelerator = optional_text_argument(call, "accelerator");
    if (!accelerator) return std::unexpected(accelerator.error());
    if (*accelerator) {
        auto key = parse_accelerator(**accelerator);
        if (!key) return std::unexpected(key.error());
        options.accelerator = *key;
    }
    auto icon = optional_argument(call, "icon");
    if (!icon) return std::unexpected(icon.error());
    if (*icon) {
        auto rid = id_of(call, "icon", **icon);
        if (!rid) return std::unexpected(rid.error());
        auto image = resources.get(*rid, ResourceKind::image);
        if (!image) return std::unexpected(image.error());
        options.icon = std::static_pointer_cast<const Image>(*image);
    }
    auto command = optional_text_argument(call, "command");
    if (!command) return std::unexpected(command.error());
    if (options.kind == PageMenuKind::predefined) {
        if (!*command)
            return std::unexpected(invalid(call, "command", "a predefined command's name"));
        options.predefined = parse_predefined_command(**command);
        if (!options.predefined) {
            return std::unexpected(invalid(
                call, "command",
                "\"about\", \"services\", \"hide\", \"hide-others\", \"quit\", \"close-window\", "
                "\"undo\", \"redo\", \"cut\", \"copy\", \"paste\", \"select-all\", "
                "\"fullscreen\", \"minimize\" or \"zoom\""));
        }
    }
    auto items = optional_argument(call, "items");
    if (!items) return std::unexpected(items.error());
    if (*items) {
        auto nodes = state.objects(call, "items");
        if (!nodes) return std::unexpected(nodes.error());
        options.items = std::move(*nodes);
    }
    return options;
}

// One object, and a question or change about it.
template <class Body>
Operation on_object(const StatePtr& state, Body body) {
    return answer_now([state, body](const Call& call) -> Answer {
        auto node = state->object(call, "rid");
        if (!node) return std::unexpected(node.error());
        return body(call, *state, **node);
    });
}

Answer done(std::expected<void, std::string> result) {
    if (!result) return std::unexpected(result.error());
    return Json();
}

// A submenu the platform would register as a special menu.
Answer accept_submenu_for_nothing(const Call& call, MenuState& state) {
    auto node = state.object(call, "rid");
    if (!node) return std::unexpected(node.error());
    if ((*node)->kind() != PageMenuKind::submenu) {
        return std::unexpected(invalid(call, "rid", "a submenu, not " + MenuState::an(**node)));
    }
    return Json();
}

std::expected<PageMenuNodePtr, std::string> menu_argument(const Call& call, MenuState& state) {
    auto node = state.object(call, "rid");
    if (node && (*node)->kind() != PageMenuKind::menu) {
        return std::unexpected(invalid(call, "rid", "a menu, not " + MenuState::an(**node)));
    }
    return node;
}

// The window a call names (its "label" argument, else the caller's), which must exist.
std::expected<std::string, std::string> existing_window(const Call& call, Host& host) {
    auto label = window_label_argument(call);
    if (!label) return std::unexpected(label.error());
    for (const std::string& known : host.window_labels()) {
        if (known == *label) return label;
    }
    return std::unexpected("there is no window \"" + *label + "\"");
}

}  // namespace

OperationGroup menu_group(Host& host, ResourceTable& resources, PageMenus& menus,
                          MenuRegistry& registry) {
    auto state = std::make_shared<MenuState>(host, resources, menus, registry);
    OperationGroup group;

    group["new"] = answer_now([state, &resources](const Call& call) -> Answer {
        auto options = new_options(call, *state, resources);
        if (!options) return std::unexpected(options.error());
        auto node = state->menus().make(std::move(*options));
        if (!node) return std::unexpected(node.error());
        return state->describe(*node);
    });
    group["create_default"] = answer_now([state](const Call&) -> Answer {
        return state->describe(state->menus().make_default_menu());
    });

    const auto adder = [state](bool at_front, bool at_position) {
        return answer_now([state, at_front, at_position](const Call& call) -> Answer {
            auto menu = state->container(call, "rid");
            if (!menu) return std::unexpected(menu.error());
            auto items = state->objects(call, "items");
            if (!items) return std::unexpected(items.error());
            std::size_t position = at_front ? 0 : (*menu)->items().size();
            if (at_position) {
                auto given = u32_argument(call, "position");
                if (!given) return std::unexpected(given.error());
                position = *given;
            }
            return done(state->menus().insert(*menu, *items, position));
        });
    };
    group["append"] = adder(false, false);
    group["prepend"] = adder(true, false);
    group["insert"] = adder(false, true);
    group["remove"] = answer_now([state](const Call& call) -> Answer {
        auto menu = state->container(call, "rid");
        if (!menu) return std::unexpected(menu.error());
        auto item = state->object(call, "item");
        if (!item) return std::unexpected(item.error());
        return done(state->menus().remove(*menu, **item));
    });
    group["remove_at"] = answer_now([state](const Call& call) -> Answer {
        auto menu = state->container(call, "rid");
        if (!menu) return std::unexpected(menu.error());
        auto position = u32_argument(call, "position");
        if (!position) return std::unexpected(position.error());
        auto removed = state->menus().remove_at(*menu, *position);
        if (!removed) return std::unexpected(removed.error());
        return state->describe(*removed);
    });
    group["items"] = answer_now([state](const Call& call) -> Answer {
        auto menu = state->container(call, "rid");
        if (!menu) return std::unexpected(menu.error());
        Json items = Json::array();
        for (const PageMenuNodePtr& item : (*menu)->items()) items.push_back(state->describe(item));
        return items;
    });
    group["get"] = answer_now([state](const Call& call) -> Answer {
        auto menu = state->container(call, "rid");
        if (!menu) return std::unexpected(menu.error());
        auto id = text_argument(call, "id");
        if (!id) return std::unexpected(id.error());
        PageMenuNodePtr found = state->menus().find(**menu, *id);
        return found ? state->describe(found) : Json();
    });

    group["text"] = on_object(state, [](const Call&, MenuState&, PageMenuNode& node) -> Answer {
        if (!node.has_text()) return std::unexpected(MenuState::an(node) + " has no text");
        return node.text();
    });
    group["set_text"] =
        on_object(state, [](const Call& call, MenuState& s, PageMenuNode& node) -> Answer {
            auto text = text_argument(call, "text");
            if (!text) return std::unexpected(text.error());
            return done(s.menus().set_text(node, std::move(*text)));
        });
    group["is_enabled"] =
        on_object(state, [](const Call&, MenuState&, PageMenuNode& node) -> Answer {
            if (!node.has_enabled()) {
                return std::unexpected(MenuState::an(node) + " is neither enabled nor disabled");
            }
            return node.enabled();
        });
    group["set_enabled"] =
        on_object(state, [](const Call& call, MenuState& s, PageMenuNode& node) -> Answer {
            auto enabled = bool_argument(call, "enabled");
            if (!enabled) return std::unexpected(enabled.error());
            return done(s.menus().set_enabled(node, *enabled));
        });
    group["is_checked"] =
        on_object(state, [](const Call&, MenuState&, PageMenuNode& node) -> Answer {
            if (!node.has_checked())
                return std::unexpected(MenuState::an(node) + " has no check mark");
            return node.checked();
        });
    group["set_checked"] =
        on_object(state, [](const Call& call, MenuState& s, PageMenuNode& node) -> Answer {
            auto checked = bool_argument(call, "checked");
            if (!checked) return std::unexpected(checked.error());
            return done(s.menus().set_checked(node, *checked));
        });
    group["set_accelerator"] =
        on_object(state, [](const Call& call, MenuState& s, PageMenuNode& node) -> Answer {
            auto text = optional_text_argument(call, "accelerator");
            if (!text) return std::unexpected(text.error());
            std::optional<KeyEquivalent> key;
            if (*text) {
                auto parsed = parse_accelerator(**text);
                if (!parsed) return std::unexpected(parsed.error());
                key = *parsed;
            }
            return done(s.menus().set_accelerator(node, key));
        });
    group["set_icon"] = on_object(
        state, [&resources](const Call& call, MenuState& s, PageMenuNode& node) -> Answer {
            auto value = optional_argument(call, "icon");
            if (!value) return std::unexpected(value.error());
            std::shared_ptr<const Image> image;
            if (*value) {
                auto rid = id_of(call, "icon", **value);
                if (!rid) return std::unexpected(rid.error());
                auto found = resources.get(*rid, ResourceKind::image);
                if (!found) return std::unexpected(found.error());
                image = std::static_pointer_cast<const Image>(*found);
            }
            return done(s.menus().set_icon(node, std::move(image)));
        });

    // On Linux the application's menu bar is the one its window shows, so both put the
    // menu there.
    group["set_as_app_menu"] = answer_now([state](const Call& call) -> Answer {
        auto menu = menu_argument(call, *state);
        if (!menu) return std::unexpected(menu.error());
        return done(state->show_as_menu_bar(*menu));
    });
    group["set_as_window_menu"] = answer_now([state](const Call& call) -> Answer {
        auto menu = menu_argument(call, *state);
        if (!menu) return std::unexpected(menu.error());
        auto window = existing_window(call, state->host());
        if (!window) return std::unexpected(window.error());
        return done(state->show_as_menu_bar(*menu));
    });
    group["popup"] = answer_now([state](const Call& call) -> Answer {
        auto menu = state->container(call, "rid");
        if (!menu) return std::unexpected(menu.error());
        auto window = existing_window(call, state->host());
        if (!window) return std::unexpected(window.error());
        auto at = optional_argument(call, "at");
        if (!at) return std::unexpected(at.error());
        std::optional<Point> position;
        if (*at) {
            const Json& point = **at;
            const auto x = point.is_object() ? point.find("x") : point.end();
            const auto y = point.is_object() ? point.find("y") : point.end();
            if (!point.is_object() || x == point.end() || y == point.end() || !x->is_number() ||
                !y->is_number() || x->get<double>() < -1e9 || x->get<double>() > 1e9 ||
                y->get<double>() < -1e9 || y->get<double>() > 1e9) {
                return std::unexpected(
                    invalid(call, "at", "{x, y} with numbers (physical pixels)"));
            }
            position = Point{static_cast<std::int64_t>(x->get<double>()),
                             static_cast<std::int64_t>(y->get<double>())};
        }
        if ((*menu)->items().empty()) {
            return std::unexpected(where(call) + ": the menu has no items to show");
        }
        return done(state->popup(*window, **menu, position));
    });
    // macOS's special Window and Help menus have no counterpart on Linux: a submenu is
    // accepted and nothing changes.
    group["set_as_windows_menu_for_nsapp"] =
        answer_now([state](const Call& call) { return accept_submenu_for_nothing(call, *state); });
    group["set_as_help_menu_for_nsapp"] =
        answer_now([state](const Call& call) { return accept_submenu_for_nothing(call, *state); });
    return group;
}

}  // namespace tallowick::shell::bridge
