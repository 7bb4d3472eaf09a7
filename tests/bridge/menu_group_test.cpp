// The menu group in the core: its checks on arguments and objects, what it asks the port
// to show (and to show again after a change), the ids it hands out, and the event a
// chosen item raises.
#include <gtest/gtest.h>

#include <algorithm>

#include "default_menu.h"
#include "groups.h"
#include "menu_description.h"
#include "page_environment.h"

namespace tallowick::shell::bridge {
namespace {

// Records the menu bars the group installs, as the port's application object would show
// them; can be told to refuse.
class RecordingAppMenu final : public AppMenuHost {
public:
    std::expected<void, MenuError> set_main_menu(const MenuBar& bar) override {
        if (refuse) return std::unexpected(MenuError{"refused"});
        bars.push_back(testing::describe(bar));
        return {};
    }
    std::expected<void, MenuError> set_windows_menu(const Submenu&) override { return {}; }
    std::expected<void, MenuError> set_help_menu(const Submenu&) override { return {}; }

    bool refuse = false;
    std::vector<std::vector<std::string>> bars;
};

// Records the menus the group asks the port to show.
class MenuHost final : public Host {
public:
    void evaluate_script(std::string_view label, std::string script) override {
        scripts.emplace_back(std::string(label), std::move(script));
    }
    std::expected<Sizing, std::string> window_sizing(std::string_view) override { return Sizing{}; }
    void set_maximized(std::string_view, bool) override {}
    std::vector<std::string> window_labels() override { return {"main"}; }
    AppMenuHost* app_menu_host() override { return &app_menu; }
    std::expected<void, std::string> popup_menu(std::string_view window, const MenuBar& menu,
                                                std::optional<Point> position,
                                                const MenuBar* application_menu) override {
        popups.push_back({std::string(window), testing::describe(menu), position,
                          application_menu != nullptr ? application_menu->id : ""});
        return {};
    }

    struct Popup {
        std::string window;
        std::vector<std::string> menu;
        std::optional<Point> position;
        std::string application_menu;  // its identifier, or "" without one
    };
    RecordingAppMenu app_menu;
    std::vector<Popup> popups;
    std::vector<std::pair<std::string, std::string>> scripts;
};

MenuBar standard_bar() {
    return build_default_menu(MenuProductInfo{.product_name = "Tallowick",
                                              .package_name = "Tallowick",
                                              .package_version = "0.1.0"},
                              "Tallowick")
        .value();
}

struct Outcome {
    bool ok = false;
    Json value;
    std::string error;
};

class MenuGroupTest : public ::testing::Test {
protected:
    MenuGroupTest() : group_(menu_group(host_, resources_, menus_, registry_)) {
        image_ =
            resources_.add(ResourceKind::image, std::make_shared<Image>(Image{1, 1, {1, 2, 3, 4}}));
    }

    Outcome call(std::string_view operation, Json payload = Json::object()) {
        Outcome outcome;
        BridgeMessage message;
        message.payload = std::move(payload);
        const Caller caller{"main", "main"};
        Call c{"menu", operation, message, caller,
               Responder(
                   [&](Reply reply) {
                       outcome.ok = reply.ok;
                       if (const Json* json = std::get_if<Json>(&reply.body)) outcome.value = *json;
                       if (const Text* text = std::get_if<Text>(&reply.body))
                           outcome.error = text->value;
                   },
                   [] {})};
        group_.at(std::string(operation))(c);
        return outcome;
    }
    // Makes an object and gives its resource id.
    std::uint32_t make(Json arguments) {
        const Outcome made = call("new", std::move(arguments));
        EXPECT_TRUE(made.ok) << made.error;
        return made.value.value("rid", 0u);
    }

    MenuHost host_;
    ResourceTable resources_;
    PageMenus menus_{standard_bar()};
    MenuRegistry registry_;
    OperationGroup group_;
    std::uint32_t image_ = 0;
};

// "$name" in a payload stands for the resource id `ids` gives for it.
Json with_ids(const Json& value, const std::map<std::string, std::uint32_t>& ids) {
    if (value.is_string() && value.get<std::string>().starts_with("$")) {
        return ids.at(value.get<std::string>().substr(1));
    }
    if (value.is_array() || value.is_object()) {
        Json copy = value;
        for (auto& item : copy) item = with_ids(item, ids);
        return copy;
    }
    return value;
}

TEST_F(MenuGroupTest, BadArgumentsAndObjectsGetClearErrors) {
    const std::map<std::string, std::uint32_t> ids = {
        {"menu", make({{"kind", "menu"}})},
        {"sub", make({{"kind", "submenu"}, {"text", "Sub"}})},
        {"item", make({{"kind", "item"}, {"text", "Buy"}})},
        {"check", make({{"kind", "check"}, {"text", "Alerts"}})},
        {"separator", make({{"kind", "separator"}})},
        {"image", image_},
    };
    struct Case {
        const char* name;
        const char* operation;
        const char* payload;
        const char* error;
    };
    const Case cases[] = {
        {"no kind", "new", "{}", "invalid argument \"kind\" for menu|new: expected a text"},
        {"unknown kind", "new", R"({"kind": "radio"})",
         "invalid argument \"kind\" for menu|new: expected \"menu\", \"submenu\", \"item\", "
         "\"check\", \"icon\", \"separator\" or \"predefined\""},
        {"predefined without command", "new", R"({"kind": "predefined"})",
         "invalid argument \"command\" for menu|new: expected a predefined command's name"},
        {"enabled not a boolean", "new", R"({"kind": "item", "enabled": 1})",
         "invalid argument \"enabled\" for menu|new: expected true or false"},
        {"icon not an image", "new", R"({"kind": "icon", "icon": "$item"})",
         "the resource 4 is a menu item, not an image"},
        {"bad accelerator", "new", R"({"kind": "item", "accelerator": "Command+Space"})",
         "invalid accelerator \"Command+Space\": the key \"Space\" is not one letter or digit"},
        {"unknown resource", "text", R"({"rid": 999})",
         "there is no resource with the identifier 999"},
        {"rid not a number", "text", R"({"rid": "x"})",
         "invalid argument \"rid\" for menu|text: expected a resource id (an unsigned 32-bit "
         "integer)"},
        {"an image", "text", R"({"rid": "$image"})",
         "the resource 1 is an image, not a menu or menu item"},
        {"items into an item", "append", R"({"rid": "$item", "items": ["$check"]})",
         "invalid argument \"rid\" for menu|append: expected a menu or submenu, not an item"},
        {"one bad id among items", "append", R"({"rid": "$menu", "items": ["$check", 77]})",
         "there is no resource with the identifier 77"},
        {"submenu into itself", "prepend", R"({"rid": "$sub", "items": "$sub"})",
         "a submenu cannot be put inside itself"},
        {"menu into a menu", "append", R"({"rid": "$sub", "items": "$menu"})",
         "a menu cannot be an item of another menu (make a submenu instead)"},
        {"insert without position", "insert", R"({"rid": "$menu", "items": "$item"})",
         "invalid argument \"position\" for menu|insert: expected an unsigned 32-bit integer"},
        {"negative position", "remove_at", R"({"rid": "$menu", "position": -1})",
         "invalid argument \"position\" for menu|remove_at: expected an unsigned 32-bit integer"},
        {"remove what is not there", "remove", R"({"rid": "$menu", "item": "$item"})",
         "the item is not in this menu"},
        {"get without id", "get", R"({"rid": "$menu"})",
         "invalid argument \"id\" for menu|get: expected a text"},
        {"text of a menu", "text", R"({"rid": "$menu"})", "a menu has no text"},
        {"set_text without text", "set_text", R"({"rid": "$item"})",
         "invalid argument \"text\" for menu|set_text: expected a text"},
        {"is_checked of an item", "is_checked", R"({"rid": "$item"})", "an item has no check mark"},
        {"enabled of a separator", "is_enabled", R"({"rid": "$separator"})",
         "a separator is neither enabled nor disabled"},
        {"set_checked without checked", "set_checked", R"({"rid": "$check"})",
         "invalid argument \"checked\" for menu|set_checked: expected true or false"},
        {"accelerator not a text", "set_accelerator", R"({"rid": "$item", "accelerator": 5})",
         "invalid argument \"accelerator\" for menu|set_accelerator: expected a text or null"},
        {"icon of a check item", "set_icon", R"({"rid": "$check", "icon": "$image"})",
         "a check item has no icon (make an item of kind \"icon\")"},
        {"app menu from an item", "set_as_app_menu", R"({"rid": "$item"})",
         "invalid argument \"rid\" for menu|set_as_app_menu: expected a menu, not an item"},
        {"window menu of another window", "set_as_window_menu", R"({"rid": "$menu", "label": "x"})",
         "there is no window \"x\""},
        {"help menu from a menu", "set_as_help_menu_for_nsapp", R"({"rid": "$menu"})",
         "invalid argument \"rid\" for menu|set_as_help_menu_for_nsapp: expected a submenu, not a "
         "menu"},
        {"popup of an empty menu", "popup", R"({"rid": "$menu"})",
         "menu|popup: the menu has no items to show"},
        {"raw payload", "items", "[1, 2]", "menu|items takes an object of named arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = call(c.operation, with_ids(Json::parse(c.payload), ids));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, c.error);
    }
    // Nothing was changed or shown by any of them.
    EXPECT_EQ(call("items", {{"rid", ids.at("menu")}}).value, Json::array());
    EXPECT_EQ(call("items", {{"rid", ids.at("sub")}}).value, Json::array());
    EXPECT_TRUE(host_.app_menu.bars.empty());
    EXPECT_TRUE(host_.popups.empty());
}

TEST_F(MenuGroupTest, TheMenuBarIsShownAgainAfterEachChangeToIt) {
    const auto buy = make({{"kind", "item"}, {"id", "buy"}, {"text", "Buy"}});
    const auto other = make({{"kind", "item"}, {"text", "Elsewhere"}});
    const auto orders = make({{"kind", "submenu"}, {"text", "Orders"}, {"items", {buy}}});
    const auto menu = make({{"kind", "menu"}, {"items", {orders}}});
    ASSERT_TRUE(call("set_as_app_menu", {{"rid", menu}}).ok);
    ASSERT_TRUE(call("set_text", {{"rid", buy}, {"text", "Buy more"}}).ok);
    ASSERT_TRUE(call("set_accelerator", {{"rid", buy}, {"accelerator", "cmd+b"}}).ok);
    // Not in the bar: nothing to show again.
    ASSERT_TRUE(call("set_text", {{"rid", other}, {"text", "Still elsewhere"}}).ok);
    EXPECT_EQ(host_.app_menu.bars, (std::vector<std::vector<std::string>>{
                                       {"Orders >", "Orders: Buy |  | page"},
                                       {"Orders >", "Orders: Buy more |  | page"},
                                       {"Orders >", "Orders: Buy more | Command-B | page"}}));

    // The standard menu comes back as a page's menu like any other.
    const Outcome standard = call("create_default");
    ASSERT_TRUE(standard.ok);
    ASSERT_TRUE(call("set_as_window_menu", {{"rid", standard.value["rid"]}}).ok);
    EXPECT_EQ(host_.app_menu.bars.back(), testing::describe(standard_bar()));
    // The old bar is no longer shown: its changes are not either.
    ASSERT_TRUE(call("set_text", {{"rid", buy}, {"text", "Buy less"}}).ok);
    EXPECT_EQ(host_.app_menu.bars.size(), 4u);
}

TEST_F(MenuGroupTest, AMenuBarThePortRefusesIsNotKept) {
    const auto item = make({{"kind", "item"}, {"text", "A"}});
    const auto sub = make({{"kind", "submenu"}, {"text", "S"}, {"items", {item}}});
    const auto menu = make({{"kind", "menu"}, {"items", {sub}}});
    host_.app_menu.refuse = true;
    EXPECT_EQ(call("set_as_app_menu", {{"rid", menu}}).error, "refused");
    host_.app_menu.refuse = false;
    ASSERT_TRUE(call("set_text", {{"rid", item}, {"text", "B"}}).ok);
    EXPECT_TRUE(host_.app_menu.bars.empty());
    EXPECT_EQ(registry_.application_menu(), nullptr);
}

// The registry holds the bar shown now (each change included), and pop-ups get it so that
// its About items work from them; a bar the port refuses leaves the registry as it was.
TEST_F(MenuGroupTest, TheRegistryKeepsTheBarShownNowAndPopupsGetIt) {
    const auto item = make({{"kind", "item"}, {"text", "Buy"}});
    const auto sub = make({{"kind", "submenu"}, {"text", "Orders"}, {"items", {item}}});
    const auto menu = make({{"kind", "menu"}, {"items", {sub}}});
    ASSERT_TRUE(call("popup", {{"rid", menu}}).ok);
    ASSERT_TRUE(call("set_as_app_menu", {{"rid", menu}}).ok);
    ASSERT_TRUE(call("set_text", {{"rid", item}, {"text", "Buy more"}}).ok);
    const auto shown = registry_.application_menu();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(testing::describe(*shown), host_.app_menu.bars.back());
    EXPECT_EQ(registry_.find(shown->id), shown);
    ASSERT_TRUE(call("popup", {{"rid", menu}}).ok);
    ASSERT_EQ(host_.popups.size(), 2u);
    EXPECT_EQ(host_.popups[0].application_menu, "");
    EXPECT_EQ(host_.popups[1].application_menu, shown->id);

    const auto other = make({{"kind", "menu"}, {"items", {sub}}});
    host_.app_menu.refuse = true;
    EXPECT_EQ(call("set_as_app_menu", {{"rid", other}}).error, "refused");
    EXPECT_EQ(registry_.application_menu(), shown);
}

// A platform without an application menu refuses a page's menu bar with a clear error.
TEST(MenuGroupWithoutAppMenu, AMenuBarIsRefusedAsUnavailable) {
    class NoAppMenuHost final : public Host {
    public:
        void evaluate_script(std::string_view, std::string) override {}
        std::expected<Sizing, std::string> window_sizing(std::string_view) override {
            return Sizing{};
        }
        void set_maximized(std::string_view, bool) override {}
        std::vector<std::string> window_labels() override { return {"main"}; }
    } host;
    ResourceTable resources;
    PageMenus menus{standard_bar()};
    MenuRegistry registry;
    OperationGroup group = menu_group(host, resources, menus, registry);
    std::string error;
    BridgeMessage message;
    message.payload = Json::object();
    const Caller caller{"main", "main"};
    Call c{"menu", "create_default", message, caller,
           Responder(
               [&](Reply reply) {
                   if (const Json* json = std::get_if<Json>(&reply.body)) {
                       message.payload = Json{{"rid", (*json)["rid"]}};
                   }
               },
               [] {})};
    group.at("create_default")(c);
    Call set{"menu", "set_as_app_menu", message, caller,
             Responder(
                 [&](Reply reply) {
                     if (const Text* text = std::get_if<Text>(&reply.body)) error = text->value;
                 },
                 [] {})};
    group.at("set_as_app_menu")(set);
    EXPECT_EQ(error, "not available on this platform");
    EXPECT_EQ(registry.application_menu(), nullptr);
}

TEST_F(MenuGroupTest, PopupAtAPositionOrAtThePointer) {
    const auto item = make({{"kind", "item"}, {"text", "Buy"}});
    const auto menu = make({{"kind", "menu"}, {"items", {item}}});
    ASSERT_TRUE(call("popup", {{"rid", menu}, {"at", {{"x", 10.7}, {"y", -3}}}}).ok);
    ASSERT_TRUE(call("popup", {{"rid", menu}, {"label", "main"}}).ok);
    EXPECT_EQ(
        call("popup", {{"rid", menu}, {"at", {{"x", 1}}}}).error,
        "invalid argument \"at\" for menu|popup: expected {x, y} with numbers (physical pixels)");
    ASSERT_EQ(host_.popups.size(), 2u);
    EXPECT_EQ(host_.popups[0].window, "main");
    EXPECT_EQ(host_.popups[0].menu, (std::vector<std::string>{"Buy |  | page"}));
    ASSERT_TRUE(host_.popups[0].position.has_value());
    EXPECT_EQ(host_.popups[0].position->x, 10);
    EXPECT_EQ(host_.popups[0].position->y, -3);
    EXPECT_FALSE(host_.popups[1].position.has_value());
}

TEST_F(MenuGroupTest, ItemsAreDescribedWithIdsThePageCanUse) {
    const auto a = make({{"kind", "item"}, {"id", "a"}, {"text", "A"}});
    const auto sub = make({{"kind", "submenu"}, {"id", "sub"}, {"text", "S"}});
    const auto nested = make({{"kind", "check"}, {"id", "deep"}, {"text", "Deep"}});
    ASSERT_TRUE(call("append", {{"rid", sub}, {"items", nested}}).ok);
    const auto menu = make({{"kind", "menu"}, {"items", {a, sub}}});
    EXPECT_EQ(call("items", {{"rid", menu}}).value,
              Json::parse(R"([{"rid": )" + std::to_string(a) + R"(, "id": "a", "kind": "item"},
                              {"rid": )" +
                          std::to_string(sub) + R"(, "id": "sub", "kind": "submenu"}])"));
    EXPECT_EQ(call("get", {{"rid", menu}, {"id", "deep"}}).value["rid"], nested);
    EXPECT_TRUE(call("get", {{"rid", menu}, {"id", "none"}}).value.is_null());

    // An id the page closed is replaced by a new one when the item is handed out again.
    ASSERT_TRUE(resources_.close(a).has_value());
    const Outcome removed = call("remove_at", {{"rid", menu}, {"position", 0u}});
    ASSERT_TRUE(removed.ok) << removed.error;
    EXPECT_NE(removed.value["rid"], a);
    EXPECT_EQ(call("text", {{"rid", removed.value["rid"]}}).value, "A");
}

// The kinds menu|new's schema accepts (and its reference lists) are the kinds it makes.
TEST_F(MenuGroupTest, EveryKindTheSchemaNamesIsMade) {
    const auto docs = menu_operation_docs();
    const auto made = std::find_if(docs.begin(), docs.end(),
                                   [](const OperationDoc& doc) { return doc.name == "new"; });
    ASSERT_NE(made, docs.end());
    const auto kind = std::find_if(made->args.begin(), made->args.end(),
                                   [](const ArgSpec& spec) { return spec.name == "kind"; });
    ASSERT_NE(kind, made->args.end());
    ASSERT_FALSE(kind->choices.empty());
    for (const std::string_view choice : kind->choices) {
        SCOPED_TRACE(choice);
        Json arguments = {{"kind", choice}, {"text", "X"}};
        if (choice == "predefined") arguments["command"] = "quit";
        const Outcome outcome = call("new", arguments);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.value["kind"], choice);
    }
}

TEST(MenuEvents, AChosenItemRaisesMenuItemActivatedWithItsId) {
    const ProductConfig config =
        build_product_config_from({.front_end_address = "https://trade.example/"}).value();
    MenuHost host;
    MenuRegistry registry;
    PageEnvironment environment(config, host, registry, Directories{}, "0123456789abcdefghij");
    environment.events().listen(std::string(kMenuItemActivated), EventTarget{}, 7, "main");
    PageMenuOptions options{.kind = PageMenuKind::item, .id = "buy-now", .text = "Buy"};
    const auto item = environment.menus().make(options).value();
    ASSERT_TRUE(environment.menus().activate(item->key()));
    ASSERT_EQ(host.scripts.size(), 1u);
    EXPECT_NE(host.scripts[0].second.find(R"("event":"menu-item-activated")"), std::string::npos)
        << host.scripts[0].second;
    EXPECT_NE(host.scripts[0].second.find(R"("payload":{"id":"buy-now"})"), std::string::npos)
        << host.scripts[0].second;
}

}  // namespace
}  // namespace tallowick::shell::bridge
