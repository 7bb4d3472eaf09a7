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

// What the group keeps besides the objects: the menu shown as the menu bar, and the
// resource id under which each object was last handed to a page.
class MenuState {
public:
    // Observing starts in the body, when the members are already initialised, because the callback
    // uses them through `this`.
    MenuState(Host& host, ResourceTable& resources, PageMenus& menus, MenuRegistry& registry)
        : host_(host), resources_(resources), menus_(menus), registry_(registry) {
        observer_ = menus_.observe([this] { refresh_menu_bar(); });
    }
    // Ends the observation, so that no later change calls into a destroyed object. For this,
    // `menus` must outlive the state.
    ~MenuState() { menus_.unobserve(observer_); }
    // Copying is ruled out: the registered callback points at this one object, and a copy's
    // destructor would end the same observation a second time.
    MenuState(const MenuState&) = delete;
    MenuState& operator=(const MenuState&) = delete;

    Host& host() { return host_; }
    PageMenus& menus() { return menus_; }

    // Opens `menu` as a pop-up menu in the window `window_label`.
    std::expected<void, std::string> popup(std::string_view window_label, const PageMenuNode& menu,
                                           std::optional<Point> position) {
        // Kept in a local for the length of the call, because the host is given only the bare
        // pointer. The pop-up itself goes through menu_bar, the same conversion that the menu bar
        // uses.
        const auto application_menu = registry_.application_menu();
        return host_.popup_menu(window_label, menus_.menu_bar(menu), position,
                                application_menu.get());
    }

    // The menu, submenu or item whose resource id is `id`.
    Result<PageMenuNodePtr> object(std::uint32_t id) {
        // The kind is looked up first because an id may be filed under either of two kinds and get
        // must be told which. It also lets the page learn whether the id is unknown or names
        // something else, such as an image.
        const std::optional<ResourceKind> kind = resources_.kind_of(id);
        if (!kind)
            return std::unexpected("there is no resource with the identifier " +
                                   std::to_string(id));
        if (*kind != ResourceKind::menu && *kind != ResourceKind::menu_item) {
            return std::unexpected("the resource " + std::to_string(id) + " is " +
                                   a_resource_kind(*kind) + ", not a menu or menu item");
        }
        TRY_ASSIGN(found, resources_.get(id, *kind));
        // The cast relies on describe, which files a PageMenuNode under both of these kinds.
        return std::static_pointer_cast<PageMenuNode>(found);
    }
    // The object the argument `name` names.
    Result<PageMenuNodePtr> object(const Args& args, std::string_view name) {
        return object(args.u32(name));
    }
    // The argument "rid" when it holds items: a menu or a submenu.
    Result<PageMenuNodePtr> container(const Call& call, const Args& args) {
        TRY_ASSIGN(node, object(args, "rid"));
        // Tests what sort of object this is, not whether it holds anything yet: a new, empty menu
        // must pass so that items can be appended. Where emptiness matters, as in `popup`, the
        // caller tests it.
        if (!node->has_items()) {
            return std::unexpected(
                invalid_argument_text(call, "rid", "a menu or submenu, not " + an(*node)));
        }
        return node;
    }
    // The argument `name`: one object id or an array of them.
    Result<std::vector<PageMenuNodePtr>> objects(const Args& args, std::string_view name) {
        // The order of the ids is kept. One bad id fails the whole list, so a caller does not go
        // on to change a menu with only part of the items.
        std::vector<PageMenuNodePtr> nodes;
        for (const std::uint32_t id : args.ids(name)) {
            TRY_ASSIGN(node, object(id));
            nodes.push_back(std::move(node));
        }
        return nodes;
    }
    // The image the argument `name` names, or none for null.
    Result<std::shared_ptr<const Image>> image(const Args& args, std::string_view name) {
        const std::optional<std::uint32_t> rid = args.optional_u32(name);
        // No id is a success with a null picture, not an error: `new` takes it as no icon and
        // `set_icon` as a request to remove one.
        if (!rid) return nullptr;
        TRY_ASSIGN(found, resources_.get(*rid, ResourceKind::image));
        return std::static_pointer_cast<const Image>(found);
    }

    // {rid, id, kind}. An object whose id the page has closed gets a new one.
    Json describe(const PageMenuNodePtr& node) {
        // Only a top-level menu is filed as ResourceKind::menu. A submenu goes under menu_item
        // like the plain items, which is why object() accepts both kinds.
        const ResourceKind kind =
            node->kind() == PageMenuKind::menu ? ResourceKind::menu : ResourceKind::menu_item;
        // A node seen for the first time gets the entry 0, which stands for no id yet. This is a
        // reference into the map, so the assignment below also records the new id.
        std::uint32_t& rid = rids_[node->key()];
        const auto kept = rid != 0 ? resources_.get(rid, kind)
                                   : std::expected<std::shared_ptr<void>, std::string>();
        // The old id is reused only while it still leads to this very object. For example, a node
        // first described as 12 stays 12 on later calls; once the page closes 12, the lookup fails
        // and the node is added again under a new id. The pointer comparison covers an id that now
        // belongs to another object of the same kind.
        if (rid == 0 || !kept || kept->get() != node.get()) rid = resources_.add(kind, node);
        return {{"rid", rid}, {"id", node->id()}, {"kind", page_menu_kind_name(node->kind())}};
    }

    // Shows `menu` as the menu bar from now on, and again after each change.
    std::expected<void, std::string> show_as_menu_bar(PageMenuNodePtr menu) {
        // Nothing is stored until the bar has been installed. If that fails, menu_bar_ and
        // shown_bar_ still describe the previous bar, and later changes to that one go on being
        // shown.
        MenuBar bar = menus_.menu_bar(*menu);
        if (auto shown = install(bar); !shown) return shown;
        // The shared pointer keeps the menu alive as the menu bar even after the page has closed
        // its id.
        menu_bar_ = std::move(menu);
        shown_bar_ = std::move(bar);
        return {};
    }

    // The kind as a phrase for error texts, as in "a submenu, not ...". Public and static because
    // the answers outside the class use it too.
    static std::string an(const PageMenuNode& node) { return page_menu_kind_phrase(node.kind()); }

private:
    // Called by the observer on changes to the page menus. The callback does not say which object
    // changed, so the bar is built afresh and compared with the one shown.
    void refresh_menu_bar() {
        // Until a page has set a menu bar successfully, there is nothing to refresh.
        if (!menu_bar_) return;
        MenuBar bar = menus_.menu_bar(*menu_bar_);
        // Skips the installation when the change did not touch the bar, such as an edit to a menu
        // used only as a pop-up.
        if (bar == shown_bar_) return;
        // The bar was shown before, so the port can show it; should it fail now, the
        // previous bar stays and the next change tries again.
        if (install(bar)) shown_bar_ = std::move(bar);
    }

    // Shows `bar` as the application's menu bar and keeps it as the application menu.
    std::expected<void, std::string> install(const MenuBar& bar) {
        // A host without application menus gives a null pointer here; the page then gets the
        // host's standard text for something unavailable.
        AppMenuHost* app_menu = host_.app_menu_host();
        if (app_menu == nullptr) {
            return std::unexpected(std::string(Host::kUnavailable));
        }
        if (auto installed = install_app_menu(bar, *app_menu); !installed) {
            return std::unexpected(installed.error().message);
        }
        // Only after the installation has succeeded, so that the registry, from which popup takes
        // the application menu, is not given a bar that was refused.
        registry_.set_application_menu(bar);
        return {};
    }

    Host& host_;
    ResourceTable& resources_;
    PageMenus& menus_;
    MenuRegistry& registry_;
    // The token from observe, needed to end the observation in the destructor.
    std::uint64_t observer_ = 0;
    // From a node's key to the resource id it was last given. The id may have been closed since,
    // so describe checks it before using it again.
    std::map<std::uint64_t, std::uint32_t> rids_;
    // The menu shown as the menu bar, or null before the first success.
    PageMenuNodePtr menu_bar_;
    // The bar as last installed. refresh_menu_bar compares against it, so it must change only
    // after a successful install.
    MenuBar shown_bar_;
};

// Only the type shown in the documentation of `new`; it checks nothing. parse_predefined_command
// decides what is accepted, so a new command must be added there, here and in the error text of
// new_options.
constexpr std::string_view kPredefinedCommands =
    "\"about\" | \"services\" | \"hide\" | \"hide-others\" | \"quit\" | \"close-window\" | "
    "\"undo\" | \"redo\" | \"cut\" | \"copy\" | \"paste\" | \"select-all\" | \"fullscreen\" | "
    "\"minimize\" | \"zoom\"";

// The arguments of `new`.
Result<PageMenuOptions> new_options(const Call& call, MenuState& state, const Args& args) {
    // Turns the arguments into options and resolves icon and item ids to objects. It creates
    // nothing itself, so an error at any step leaves the menus as they were.
    PageMenuOptions options;
    // value() relies on the choices that the `new` row lists for "kind". A kind added to that list
    // must also be known to parse_page_menu_kind, or this throws.
    options.kind = parse_page_menu_kind(args.text("kind")).value();
    options.id = args.optional_text("id");
    options.text = args.optional_text("text").value_or("");
    options.enabled = args.boolean("enabled");
    options.checked = args.boolean("checked");
    // No accelerator leaves the option unset; a text that cannot be parsed is an error and is not
    // silently dropped.
    if (const auto accelerator = args.optional_text("accelerator")) {
        TRY_ASSIGN(key, parse_accelerator(*accelerator));
        options.accelerator = key;
    }
    TRY_ASSIGN(icon, state.image(args, "icon"));
    options.icon = std::move(icon);
    // "command" is required for this kind and not looked at for the others.
    if (options.kind == PageMenuKind::predefined) {
        const auto command = args.optional_text("command");
        if (!command) {
            return std::unexpected(
                invalid_argument_text(call, "command", "a predefined command's name"));
        }
        options.predefined = parse_predefined_command(*command);
        if (!options.predefined) {
            return std::unexpected(invalid_argument_text(
                call, "command",
                "\"about\", \"services\", \"hide\", \"hide-others\", \"quit\", \"close-window\", "
                "\"undo\", \"redo\", \"cut\", \"copy\", \"paste\", \"select-all\", "
                "\"fullscreen\", \"minimize\" or \"zoom\""));
        }
    }
    // The nodes are held by shared pointers, so the new object's items do not depend on their ids
    // staying open.
    TRY_ASSIGN(items, state.objects(args, "items"));
    options.items = std::move(items);
    return options;
}

// Turns the outcome of a change into an answer: the error if there is one, else JSON null, which a
// default Json is.
Answer done(Result<void> result) {
    TRY(result);
    return Json();
}

// A submenu the platform would register as a special menu.
Answer accept_submenu_for_nothing(MenuState& state, const Call& call, const Args& args) {
    // The argument is checked although nothing is done with it, so a page that passes a wrong id
    // gets an error here too.
    TRY_ASSIGN(node, state.object(args, "rid"));
    if (node->kind() != PageMenuKind::submenu) {
        return std::unexpected(
            invalid_argument_text(call, "rid", "a submenu, not " + MenuState::an(*node)));
    }
    return Json();
}

// Stricter than container: a submenu is refused, since only a top-level menu can become the menu
// bar.
Result<PageMenuNodePtr> menu_argument(MenuState& state, const Call& call, const Args& args) {
    TRY_ASSIGN(node, state.object(args, "rid"));
    if (node->kind() != PageMenuKind::menu) {
        return std::unexpected(
            invalid_argument_text(call, "rid", "a menu, not " + MenuState::an(*node)));
    }
    return node;
}

// The window a call names (its "label" argument, else the caller's), which must exist.
Result<std::string> existing_window(Host& host, const Call& call, const Args& args) {
    // Returns the label itself, so that `popup` can use it, while `set_as_window_menu` needs only
    // the check.
    std::string label = window_label(call, args);
    for (const std::string& known : host.window_labels()) {
        if (known == label) return label;
    }
    return std::unexpected("there is no window \"" + label + "\"");
}

// Adds the argument "items" to the menu "rid": at the front, at the end, or at the
// argument "position".
enum class Place : std::uint8_t { front, end, position };
// The place is a template parameter so that each instance is a plain function whose address fits a
// table row; `append`, `prepend` and `insert` share this body.
template <Place place>
Answer add_items(MenuState& state, const Call& call, const Args& args) {
    TRY_ASSIGN(menu, state.container(call, args));
    TRY_ASSIGN(items, state.objects(args, "items"));
    // For a menu of three items, front gives 0, end gives 3, and position gives the page's number
    // unchecked, leaving insert to judge it. The "position" argument is read only in that last
    // case, because the other two rows do not declare it.
    const std::size_t position = place == Place::front      ? 0
                                 : place == Place::position ? args.u32("position")
                                                            : menu->items().size();
    return done(state.menus().insert(menu, items, position));
}

const ArgSpec kRid = arg::resource("rid");

const OperationTable<MenuState>& menu_operations() {
    using Row = OperationRow<MenuState>;
    // The last row has no result text and is marked Listing::with_previous, so it must stay
    // directly behind the row whose listing it shares.
    static const OperationTable<MenuState> table = {
        {.name = "new",
         .args = {arg::choice("kind", {"menu", "submenu", "item", "check", "icon", "separator",
                                       "predefined"}),
                  arg::optional_text("id"), arg::optional_text("text"),
                  arg::boolean("enabled", true), arg::boolean("checked", false),
                  arg::optional_text("accelerator"), arg::optional_resource("icon"),
                  arg::optional_text("command").typed(kPredefinedCommands),
                  arg::optional_resources("items")},
         .arguments_note = " (see [Menus](#menus))",
         .result = "the new object's descriptor `{rid, id, kind}`",
         .result_type = "MenuDescriptor",
         .answer = [](MenuState& state, const Call& call, const Args& args) -> Answer {
             TRY_ASSIGN(options, new_options(call, state, args));
             // Making the object comes before describe, so an object that make refuses never
             // receives an id.
             TRY_ASSIGN(node, state.menus().make(std::move(options)));
             return state.describe(node);
         }},
        {.name = "create_default",
         .result = "the descriptor of a new menu holding the standard menu bar (its submenus "
                   "and commands as objects of their own)",
         .result_type = "MenuDescriptor",
         .answer = [](MenuState& state, const Call&, const Args&) -> Answer {
             // Only the menu itself gets an id here. Its submenus and commands get theirs when
             // `items` or `get` describes them.
             return state.describe(state.menus().make_default_menu());
         }},
        {.name = "append",
         .args = {kRid, arg::resources("items")},
         .arguments_note = ": `rid` a menu or submenu, `items` one id or an array of ids",
         .result = "`null`; the items go at the end, in the order given",
         .result_type = "null",
         .answer = &add_items<Place::end>},
        {.name = "prepend",
         .args = {kRid, arg::resources("items")},
         .arguments_note = ": as `append`",
         .result = "`null`; the items go at the start, in the order given",
         .result_type = "null",
         .answer = &add_items<Place::front>},
        {.name = "insert",
         .args = {kRid, arg::resources("items"), arg::u32("position")},
         .result = "`null`; the items go before the item at `position` (0 = first; the number "
                   "of items = the end)",
         .result_type = "null",
         .answer = &add_items<Place::position>},
        {.name = "remove",
         .args = {kRid, arg::resource("item")},
         .result = "`null`; the item's first appearance in that menu is taken out (error if it "
                   "is not there)",
         .result_type = "null",
         .answer = [](MenuState& state, const Call& call, const Args& args) -> Answer {
             TRY_ASSIGN(menu, state.container(call, args));
             TRY_ASSIGN(item, state.object(args, "item"));
             // The item is matched by the object behind its id, not by its text or its page-given
             // `id`.
             return done(state.menus().remove(menu, *item));
         }},
        {.name = "remove_at",
         .args = {kRid, arg::u32("position")},
         .result = "the descriptor of the item taken out",
         .result_type = "MenuDescriptor",
         .answer = [](MenuState& state, const Call& call, const Args& args) -> Answer {
             TRY_ASSIGN(menu, state.container(call, args));
             TRY_ASSIGN(removed, state.menus().remove_at(menu, args.u32("position")));
             // The shared pointer keeps the item alive outside the menu. It is described with the
             // id it already has, or a new one, so the page can insert it elsewhere.
             return state.describe(removed);
         }},
        {.name = "items",
         .args = {kRid},
         .result = "the menu's items, in order, as descriptors",
         .result_type = "MenuDescriptor[]",
         .answer = [](MenuState& state, const Call& call, const Args& args) -> Answer {
             TRY_ASSIGN(menu, state.container(call, args));
             // Made an array explicitly, so that an empty menu answers `[]` and not `null`.
             Json items = Json::array();
             for (const PageMenuNodePtr& item : menu->items()) {
                 // Describing can add to the resource table: items without a live id get one here,
                 // while the others keep theirs, so repeated calls give the same ids.
                 items.push_back(state.describe(item));
             }
             return items;
         }},
        {.name = "get",
         .args = {kRid, arg::text("id")},
         .result = "the descriptor of the first item with that `id` in the menu or its "
                   "submenus (depth first), or `null`",
         .result_type = "MenuDescriptor | null",
         .answer = [](MenuState& state, const Call& call, const Args& args) -> Answer {
             TRY_ASSIGN(menu, state.container(call, args));
             PageMenuNodePtr found = state.menus().find(*menu, args.text("id"));
             // Finding nothing is an ordinary answer, `null`; only a bad `rid` is an error.
             return found ? state.describe(found) : Json();
         }},
        {.name = "text",
         .args = {kRid},
         .result = "the text. Menus and separators have none",
         .result_type = "string",
         .answer = [](MenuState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(object, state.object(args, "rid"));
             PageMenuNode& node = *object;
             // Checked here because text() returns a plain value and could not report the lack of
             // one.
             if (!node.has_text()) return std::unexpected(MenuState::an(node) + " has no text");
             return node.text();
         }},
        {.name = "set_text",
         .args = {kRid, arg::text("text")},
         .result = "`null`",
         .result_type = "null",
         .answer = [](MenuState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(object, state.object(args, "rid"));
             PageMenuNode& node = *object;
             // No check on the kind beforehand: the setter returns a result, and done passes its
             // error on to the page.
             return done(state.menus().set_text(node, args.text("text")));
         }},
        {.name = "is_enabled",
         .args = {kRid},
         .result = "`true` or `false`. A disabled item shows greyed out and cannot be chosen",
         .result_type = "boolean",
         .answer = [](MenuState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(object, state.object(args, "rid"));
             PageMenuNode& node = *object;
             // Objects without this state are refused, so that the page does not take a
             // meaningless `false` for an answer.
             if (!node.has_enabled()) {
                 return std::unexpected(MenuState::an(node) + " is neither enabled nor disabled");
             }
             return node.enabled();
         }},
        {.name = "set_enabled",
         .args = {kRid, arg::boolean("enabled")},
         .result = "`null`",
         .result_type = "null",
         .answer = [](MenuState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(object, state.object(args, "rid"));
             PageMenuNode& node = *object;
             // The change goes through PageMenus and not straight to the node, as with the other
             // setters, because PageMenus is what the menu bar's observer listens to.
             return done(state.menus().set_enabled(node, args.boolean("enabled")));
         }},
        {.name = "is_checked",
         .args = {kRid},
         .result = "`true` or `false`; check items only",
         .result_type = "boolean",
         .answer = [](MenuState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(object, state.object(args, "rid"));
             PageMenuNode& node = *object;
             // Asked of the object itself, so that an item without a check mark gives an error and
             // not `false`.
             if (!node.has_checked()) {
                 return std::unexpected(MenuState::an(node) + " has no check mark");
             }
             return node.checked();
         }},
        {.name = "set_checked",
         .args = {kRid, arg::boolean("checked")},
         .result = "`null`; check items only",
         .result_type = "null",
         .answer = [](MenuState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(object, state.object(args, "rid"));
             PageMenuNode& node = *object;
             return done(state.menus().set_checked(node, args.boolean("checked")));
         }},
        {.name = "set_accelerator",
         .args = {kRid, arg::optional_text("accelerator")},
         .arguments_note = ": a text (see [Menus](#menus)) or `null` to remove it",
         .result = "`null`; plain, check and icon items only",
         .result_type = "null",
         .answer = [](MenuState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(object, state.object(args, "rid"));
             PageMenuNode& node = *object;
             // Stays empty when the page passes `null`, which removes the accelerator. A text that
             // cannot be parsed returns early and leaves the old one in place.
             std::optional<KeyEquivalent> key;
             if (const auto text = args.optional_text("accelerator")) {
                 TRY_ASSIGN(parsed, parse_accelerator(*text));
                 key = parsed;
             }
             return done(state.menus().set_accelerator(node, key));
         }},
        {.name = "set_icon",
         .args = {kRid, arg::optional_resource("icon")},
         .arguments_note = ": an image id (`plugin:image|…`) or `null` to remove it",
         .result = "`null`; icon items only. The item keeps the picture even if the image id is "
                   "closed",
         .result_type = "null",
         .answer = [](MenuState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(object, state.object(args, "rid"));
             PageMenuNode& node = *object;
             TRY_ASSIGN(image, state.image(args, "icon"));
             // The item shares ownership of the picture, so closing the image id does not take it
             // away; a null pointer removes the icon.
             return done(state.menus().set_icon(node, std::move(image)));
         }},
        // On Linux the application's menu bar is the one its window shows, so both put the
        // menu there.
        {.name = "set_as_app_menu",
         .args = {kRid},
         .arguments_note = ": a menu",
         .result = "`null`; the menu becomes the menu bar below the window's title bar, and "
                   "shows every later change to it or its items",
         .result_type = "null",
         .answer = [](MenuState& state, const Call& call, const Args& args) -> Answer {
             TRY_ASSIGN(menu, menu_argument(state, call, args));
             return done(state.show_as_menu_bar(menu));
         }},
        {.name = "set_as_window_menu",
         .args = {kRid, arg::optional_text("label")},
         .arguments_note = ": a menu, and a window (default the caller's)",
         .result = "`null`; on Linux the same as `set_as_app_menu`: the application's menu bar "
                   "is the one its window shows",
         .result_type = "null",
         .answer = [](MenuState& state, const Call& call, const Args& args) -> Answer {
             TRY_ASSIGN(menu, menu_argument(state, call, args));
             // Only the check matters and the label is dropped. It comes before the bar is shown,
             // so a wrong label changes nothing.
             TRY(existing_window(state.host(), call, args));
             return done(state.show_as_menu_bar(menu));
         }},
        {.name = "popup",
         .args = {kRid, arg::optional_text("label"), arg::optional_point("at")},
         .arguments_note = ": a menu or submenu; `at` `{x, y}` in physical pixels from the "
                           "window's top-left corner (the frame's, as `outer_position`), else at "
                           "the pointer",
         .result = "`null` once the menu is open; choosing an item raises "
                   "`menu-item-activated`. Opening another pop-up closes the one before",
         .result_type = "null",
         .answer = [](MenuState& state, const Call& call, const Args& args) -> Answer {
             // Accepts a submenu as well as a menu, unlike the two rows that set the menu bar.
             TRY_ASSIGN(menu, state.container(call, args));
             TRY_ASSIGN(window, existing_window(state.host(), call, args));
             // Refused before the host is asked, since `null` is meant to tell the page that a
             // menu is open.
             if (menu->items().empty()) {
                 return std::unexpected(command_text(call) + ": the menu has no items to show");
             }
             return done(state.popup(window, *menu, args.point("at")));
         }},
        // macOS's special Window and Help menus have no counterpart on Linux: a submenu is
        // accepted and nothing changes.
        {.name = "set_as_windows_menu_for_nsapp",
         .args = {kRid},
         .arguments_note = ": a submenu",
         .result = "`null`; nothing happens: Linux has no special Window or Help menu",
         .result_type = "null",
         .answer = &accept_submenu_for_nothing},
        Row{.name = "set_as_help_menu_for_nsapp",
            .args = {kRid},
            .result_type = "null",
            .answer = &accept_submenu_for_nothing,
            .listing = Listing::with_previous},
    };
    return table;
}

}  // namespace

OperationGroup menu_group(Host& host, ResourceTable& resources, PageMenus& menus,
                          MenuRegistry& registry) {
    // Built in place, because MenuState can be neither copied nor moved. The four references must
    // outlive the group, `menus` above all, as the destructor still calls it.
    auto state = std::make_shared<MenuState>(host, resources, menus, registry);
    return make_group(menu_operations(), *state, state);
}

// Uses the same table as the group, so the documentation and the accepted operations cannot drift
// apart.
std::vector<OperationDoc> menu_operation_docs() { return docs_of(menu_operations()); }

}  // namespace tallowick::shell::bridge
