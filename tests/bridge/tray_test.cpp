// Tray icons in the core: the picture check, and the tray group's arguments, items, menus
// and events, against a host that records what it is asked to show instead of talking to
// a desktop.
#include <gtest/gtest.h>

#include <optional>

#include "groups.h"
#include "tray_icon.h"
#include "tray_menu.h"

namespace tallowick::shell::bridge {
namespace {

// --- Pictures -------------------------------------------------------------------------------

TEST(TrayIconImage, SidesAreBoundedAndPixelsMatchTheSize) {
    const auto image = [](std::uint32_t width, std::uint32_t height) {
        return Image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    };
    EXPECT_TRUE(tray_icon_image(image(kMaxTrayIconSide, kMaxTrayIconSide)));
    EXPECT_EQ(tray_icon_image(image(kMaxTrayIconSide + 1, 1)).error(),
              "a tray icon is at most 1024x1024 pixels, not 1025x1");
    EXPECT_EQ(tray_icon_image(image(1, kMaxTrayIconSide + 1)).error(),
              "a tray icon is at most 1024x1024 pixels, not 1x1025");
    EXPECT_EQ(tray_icon_image(Image{2, 2, std::vector<std::uint8_t>(12)}).error(),
              "the image's pixels do not match its size");
}

// --- The tray group --------------------------------------------------------------------------

// Records what the group asks of the port; creation is answered when the test says.
class TrayHost final : public Host {
public:
    struct Shown {
        std::optional<StatusItemModel> model;
        std::vector<TrayChange> signals;
        std::vector<TrayMenu> menu_changes;  // the menu at each change
        bool destroyed = false;
    };

    class Item final : public StatusItem {
    public:
        explicit Item(std::shared_ptr<Shown> shown) : shown_(std::move(shown)) {}
        ~Item() override { shown_->destroyed = true; }
        void properties_changed(std::span<const TrayChange> signals) override {
            shown_->signals.insert(shown_->signals.end(), signals.begin(), signals.end());
        }
        void menu_changed() override { shown_->menu_changes.push_back(shown_->model->menu); }

    private:
        std::shared_ptr<Shown> shown_;
    };

    void evaluate_script(std::string_view webview, std::string script) override {
        scripts.emplace_back(std::string(webview), std::move(script));
    }
    std::expected<Sizing, std::string> window_sizing(std::string_view) override { return Sizing{}; }
    void set_maximized(std::string_view, bool) override {}

    void create_status_item(StatusItemModel model, StatusItemDone done) override {
        auto shown = std::make_shared<Shown>();
        shown->model.emplace(model);
        items.push_back(shown);
        if (answer_at_once) {
            finish(items.size() - 1, std::move(done));
        } else {
            pending.push_back(std::move(done));
        }
    }

    // Answers a creation: with the item, or with `refusal`.
    void finish(std::size_t index, StatusItemDone done) {
        if (refusal) {
            done(std::unexpected(*refusal));
        } else {
            done(std::make_unique<Item>(items[index]));
        }
    }

    void perform_menu_action(MenuAction action) override { actions.push_back(action); }

    bool answer_at_once = true;
    std::optional<std::string> refusal;
    std::vector<MenuAction> actions;
    std::vector<std::shared_ptr<Shown>> items;
    std::vector<StatusItemDone> pending;
    std::vector<std::pair<std::string, std::string>> scripts;
};

struct Outcome {
    bool answered = false;
    Reply reply;
};

class TrayGroupTest : public ::testing::Test {
protected:
    TrayGroupTest() {
        groups_["tray"] =
            tray_group(host_, resources_, events_, menus_, {"Tallowick", "com.tallowick.desktop"});
        groups_["image"] = image_group(host_, resources_);
        groups_["resources"] = resources_group(resources_);
        groups_["menu"] = menu_group(host_, resources_, menus_, registry_);
    }

    std::shared_ptr<Outcome> call(std::string_view group, std::string_view operation,
                                  Json args = Json::object()) {
        auto outcome = std::make_shared<Outcome>();
        BridgeMessage message;
        message.payload = std::move(args);
        const Caller caller{"main", "main"};
        Call c{group, operation, message, caller,
               Responder(
                   [outcome](Reply reply) {
                       outcome->answered = true;
                       outcome->reply = std::move(reply);
                   },
                   [] {})};
        groups_.at(std::string(group)).at(std::string(operation))(c);
        return outcome;
    }
    static Json json_of(const std::shared_ptr<Outcome>& outcome) {
        EXPECT_TRUE(outcome->answered);
        const Json* json = std::get_if<Json>(&outcome->reply.body);
        EXPECT_TRUE(outcome->reply.ok) << std::get<Text>(outcome->reply.body).value;
        return json != nullptr ? *json : Json("<not JSON>");
    }
    static std::string error_of(const std::shared_ptr<Outcome>& outcome) {
        EXPECT_TRUE(outcome->answered);
        const Text* text = std::get_if<Text>(&outcome->reply.body);
        return !outcome->reply.ok && text != nullptr ? text->value : "<no error>";
    }
    std::uint32_t image(std::uint32_t width, std::uint32_t height) {
        std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4, 9);
        return json_of(call("image", "new", {{"rgba", rgba}, {"width", width}, {"height", height}}))
            .get<std::uint32_t>();
    }
    // A listener in the page for `event`, whose handler is the callback 77.
    void listen(std::string event) { events_.listen(std::move(event), EventTarget{}, 77, "main"); }
    // The events delivered to the page so far, as {event, payload}.
    std::vector<Json> delivered() {
        std::vector<Json> found;
        for (const auto& [webview, script] : host_.scripts) {
            const auto start = script.find("(77, ");
            if (start == std::string::npos) continue;
            const Json event =
                Json::parse(script.substr(start + 5, script.rfind(");") - start - 5));
            found.push_back({{"event", event["event"]}, {"payload", event["payload"]}});
        }
        return found;
    }

    TrayHost host_;
    PageMenus menus_{MenuBar{}};
    ResourceTable resources_;
    MenuRegistry registry_;
    EventHub events_{host_};
    std::map<std::string, OperationGroup> groups_;
};

TEST_F(TrayGroupTest, NewShowsWhatThePageGaveAndDefaultsTheRest) {
    const std::uint32_t picture = image(2, 1);
    const auto rid = json_of(call("tray", "new",
                                  {{"id", "ticker"},
                                   {"icon", picture},
                                   {"title", "BTC"},
                                   {"tooltip", "Bitcoin"},
                                   {"visible", false}}));
    ASSERT_EQ(host_.items.size(), 1u);
    const TrayItemProperties& shown = host_.items[0]->model->properties;
    EXPECT_EQ(shown.id, "ticker");
    EXPECT_EQ(shown.title, "BTC");
    EXPECT_EQ(shown.tooltip, "Bitcoin");
    ASSERT_TRUE(shown.icon);
    EXPECT_EQ(shown.icon->rgba, std::vector<std::uint8_t>(8, 9));
    EXPECT_EQ(shown.status, TrayStatus::passive);
    EXPECT_FALSE(shown.item_is_menu);  // no menu
    EXPECT_EQ(json_of(call("tray", "get_by_id", {{"id", "ticker"}})), rid);
    // Closing the image leaves the icon's picture as it was.
    json_of(call("resources", "close", {{"rid", picture}}));
    EXPECT_TRUE(shown.icon);

    json_of(call("tray", "new"));
    ASSERT_EQ(host_.items.size(), 2u);
    const TrayItemProperties& plain = host_.items[1]->model->properties;
    EXPECT_EQ(plain.id, "tray-icon-1");
    EXPECT_EQ(plain.title, "Tallowick");
    EXPECT_EQ(plain.icon_name, "com.tallowick.desktop");
    EXPECT_EQ(plain.tooltip, "");
    EXPECT_FALSE(plain.icon);
    EXPECT_EQ(plain.status, TrayStatus::active);
    EXPECT_EQ(host_.items[1]->model->menu, TrayMenu{});
}

TEST_F(TrayGroupTest, BadArgumentsAreRefusedAndChangeNothing) {
    const std::uint32_t picture = image(1, 1);
    const std::uint32_t big = image(kMaxTrayIconSide + 1, 1);
    const std::uint32_t rid = json_of(call("tray", "new", {{"id", "ticker"}})).get<std::uint32_t>();
    struct Case {
        std::string_view operation;
        Json args;
        std::string error;
    };
    const Case cases[] = {
        {"new", {{"id", "ticker"}}, "there is already a tray icon with the id \"ticker\""},
        {"new", {{"id", nullptr}}, "invalid argument \"id\" for tray|new: expected a text"},
        {"new", {{"id", 1}}, "invalid argument \"id\" for tray|new: expected a text or null"},
        {"new",
         {{"icon", "1"}},
         "invalid argument \"icon\" for tray|new: expected the id of an image, or null"},
        {"new",
         {{"icon", rid}},
         "the resource " + std::to_string(rid) + " is a tray icon, not an image"},
        {"new", {{"icon", big}}, "a tray icon is at most 1024x1024 pixels, not 1025x1"},
        {"new",
         {{"menu", picture}},
         "the resource " + std::to_string(picture) + " is an image, not a menu"},
        {"new",
         {{"title", false}},
         "invalid argument \"title\" for tray|new: expected a text or null"},
        {"new",
         {{"showMenuOnLeftClick", 1}},
         "invalid argument \"showMenuOnLeftClick\" for tray|new: expected true or false"},
        {"new",
         {{"tempDirPath", 3}},
         "invalid argument \"tempDirPath\" for tray|new: expected a text or null"},
        {"new", Json::array(), "tray|new takes an object of named arguments"},
        {"get_by_id", Json::object(),
         "invalid argument \"id\" for tray|get_by_id: expected a text"},
        {"remove_by_id", {{"id", "nope"}}, "there is no tray icon with the id \"nope\""},
        {"set_title",
         {{"title", "x"}},
         "invalid argument \"rid\" for tray|set_title: expected an unsigned 32-bit integer"},
        {"set_title",
         {{"rid", picture}, {"title", "x"}},
         "the resource " + std::to_string(picture) + " is an image, not a tray icon"},
        {"set_title",
         {{"rid", 999u}, {"title", "x"}},
         "there is no resource with the identifier 999"},
        {"set_title",
         {{"rid", rid}},
         "invalid argument \"title\" for tray|set_title: expected a text or null"},
        {"set_tooltip",
         {{"rid", rid}, {"tooltip", 1}},
         "invalid argument \"tooltip\" for tray|set_tooltip: expected a text or null"},
        {"set_icon",
         {{"rid", rid}, {"icon", -1}},
         "invalid argument \"icon\" for tray|set_icon: expected the id of an image, or null"},
        {"set_icon",
         {{"rid", rid}, {"icon", 999u}},
         "there is no resource with the identifier 999"},
        {"set_menu",
         {{"rid", rid}},
         "invalid argument \"menu\" for tray|set_menu: expected the id of a menu, or null"},
        {"set_visible",
         {{"rid", rid}, {"visible", "yes"}},
         "invalid argument \"visible\" for tray|set_visible: expected true or false"},
        {"set_show_menu_on_left_click",
         {{"rid", rid}},
         "invalid argument \"showMenuOnLeftClick\" for tray|set_show_menu_on_left_click: expected "
         "true or false"},
        {"set_icon_as_template",
         {{"rid", rid}, {"asTemplate", nullptr}},
         "invalid argument \"asTemplate\" for tray|set_icon_as_template: expected true or false"},
        {"set_temp_dir_path",
         {{"rid", rid}, {"path", {"/tmp"}}},
         "invalid argument \"path\" for tray|set_temp_dir_path: expected a text or null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.args.dump());
        EXPECT_EQ(error_of(call("tray", c.operation, c.args)), c.error);
    }
    ASSERT_EQ(host_.items.size(), 1u);  // no other item was made
    EXPECT_EQ(host_.items[0]->signals, std::vector<TrayChange>{});
    EXPECT_EQ(host_.items[0]->model->properties.title, "Tallowick");
}

TEST_F(TrayGroupTest, SettersChangeWhatIsShownAndSignalOnlyRealChanges) {
    const std::uint32_t rid = json_of(call("tray", "new", {{"title", "BTC"}})).get<std::uint32_t>();
    const std::uint32_t picture = image(1, 1);
    const auto& shown = *host_.items[0];
    const TrayItemProperties& properties = shown.model->properties;
    struct Case {
        std::string_view operation;
        Json args;
        std::vector<TrayChange> signals;
        std::function<bool(const TrayItemProperties&)> holds;
    };
    using enum TrayChange;
    const Case cases[] = {
        {"set_title", {{"title", "ETH"}}, {title}, [](auto& p) { return p.title == "ETH"; }},
        {"set_title", {{"title", "ETH"}}, {}, [](auto& p) { return p.title == "ETH"; }},
        {"set_title",
         {{"title", nullptr}},
         {title},
         [](auto& p) { return p.title == "Tallowick"; }},
        {"set_tooltip",
         {{"tooltip", "Up 3%"}},
         {tooltip},
         [](auto& p) { return p.tooltip == "Up 3%"; }},
        {"set_tooltip",
         {{"tooltip", nullptr}},
         {tooltip},
         [](auto& p) { return p.tooltip.empty(); }},
        {"set_icon", {{"icon", picture}}, {icon}, [](auto& p) { return p.icon.has_value(); }},
        {"set_icon", {{"icon", nullptr}}, {icon}, [](auto& p) { return !p.icon; }},
        {"set_visible",
         {{"visible", false}},
         {status},
         [](auto& p) { return p.status == TrayStatus::passive; }},
        {"set_visible",
         {{"visible", true}},
         {status},
         [](auto& p) { return p.status == TrayStatus::active; }},
        // Without a menu a click is always reported, whatever the page prefers.
        {"set_show_menu_on_left_click",
         {{"showMenuOnLeftClick", true}},
         {},
         [](auto& p) { return !p.item_is_menu; }},
        // Accepted; nothing to show on Linux.
        {"set_icon_as_template", {{"asTemplate", true}}, {}, [](auto&) { return true; }},
        {"set_temp_dir_path", {{"path", "/tmp/icons"}}, {}, [](auto&) { return true; }},
        {"set_temp_dir_path", {{"path", nullptr}}, {}, [](auto&) { return true; }},
        {"set_menu", {{"menu", nullptr}}, {}, [](auto& p) { return !p.item_is_menu; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.args.dump());
        Json args = c.args;
        args["rid"] = rid;
        const std::size_t before = shown.signals.size();
        EXPECT_EQ(json_of(call("tray", c.operation, args)), nullptr);
        EXPECT_EQ(std::vector<TrayChange>(shown.signals.begin() + static_cast<long>(before),
                                          shown.signals.end()),
                  c.signals);
        EXPECT_TRUE(c.holds(properties));
    }
}

TEST_F(TrayGroupTest, RemovingOrClosingTakesTheItemAwayAndFreesItsId) {
    const auto first = json_of(call("tray", "new", {{"id", "a"}})).get<std::uint32_t>();
    json_of(call("tray", "new", {{"id", "b"}}));
    EXPECT_EQ(json_of(call("tray", "remove_by_id", {{"id", "a"}})), nullptr);
    EXPECT_TRUE(host_.items[0]->destroyed);
    EXPECT_FALSE(host_.items[1]->destroyed);
    EXPECT_EQ(json_of(call("tray", "get_by_id", {{"id", "a"}})), nullptr);
    EXPECT_EQ(error_of(call("tray", "set_title", {{"rid", first}, {"title", "x"}})),
              "there is no resource with the identifier " + std::to_string(first));

    const auto second = json_of(call("tray", "get_by_id", {{"id", "b"}}));
    json_of(call("resources", "close", {{"rid", second}}));
    EXPECT_TRUE(host_.items[1]->destroyed);
    EXPECT_EQ(json_of(call("tray", "get_by_id", {{"id", "b"}})), nullptr);
    // Both ids can be used again.
    json_of(call("tray", "new", {{"id", "a"}}));
    json_of(call("tray", "new", {{"id", "b"}}));
    EXPECT_EQ(resources_.size(), 2u);
}

TEST_F(TrayGroupTest, AnItemOnItsWayHoldsItsIdButIsNotFoundYet) {
    host_.answer_at_once = false;
    const auto pending = call("tray", "new", {{"id", "ticker"}});
    EXPECT_FALSE(pending->answered);
    EXPECT_EQ(json_of(call("tray", "get_by_id", {{"id", "ticker"}})), nullptr);
    EXPECT_EQ(error_of(call("tray", "new", {{"id", "ticker"}})),
              "there is already a tray icon with the id \"ticker\"");
    host_.finish(0, std::move(host_.pending[0]));
    const Json rid = json_of(pending);
    EXPECT_EQ(json_of(call("tray", "get_by_id", {{"id", "ticker"}})), rid);
}

TEST_F(TrayGroupTest, ARefusalIsThePagesErrorAndFreesTheId) {
    host_.refusal = "no status bar is running";
    EXPECT_EQ(error_of(call("tray", "new", {{"id", "ticker"}})), "no status bar is running");
    EXPECT_EQ(resources_.size(), 0u);
    host_.refusal.reset();
    EXPECT_TRUE(json_of(call("tray", "new", {{"id", "ticker"}})).is_number());
}

TEST_F(TrayGroupTest, AnswerAfterTheGroupIsGoneIsIgnored) {
    host_.answer_at_once = false;
    const auto pending = call("tray", "new", {{"id", "ticker"}});
    groups_.erase("tray");
    host_.finish(0, std::move(host_.pending[0]));
    EXPECT_TRUE(host_.items[0]->destroyed);  // nothing kept the item
    EXPECT_EQ(resources_.size(), 0u);
    EXPECT_EQ(error_of(pending), "the shell dropped this call without an answer");
}

TEST_F(TrayGroupTest, ClicksScrollsAndMenuClicksBecomeEvents) {
    listen(std::string(kTrayIconClicked));
    listen(std::string(kTrayIconScrolled));
    listen(std::string(kTrayMenuItemActivated));
    const auto rid = json_of(call("tray", "new", {{"id", "ticker"}}));
    StatusItemEvents& events = host_.items[0]->model->events;
    events.clicked(TrayClick::primary, 10, 20);
    events.clicked(TrayClick::secondary, 0, 0);
    events.clicked(TrayClick::context, -3, 4);
    events.scrolled(-120, TrayScrollOrientation::vertical);
    // No menu: nothing to activate.
    EXPECT_EQ(events.menu_item_activated("open").error(), "there is no menu item \"open\"");
    const auto clicked = [&](const char* button, int x, int y) {
        return Json{{"event", kTrayIconClicked},
                    {"payload",
                     {{"id", "ticker"},
                      {"rid", rid},
                      {"button", button},
                      {"position", {{"x", x}, {"y", y}}}}}};
    };
    EXPECT_EQ(
        delivered(),
        (std::vector<Json>{
            clicked("left", 10, 20),
            clicked("middle", 0, 0),
            clicked("right", -3, 4),
            {{"event", kTrayIconScrolled},
             {"payload",
              {{"id", "ticker"}, {"rid", rid}, {"delta", -120}, {"orientation", "vertical"}}}}}));
}

// A page menu: "Open", a separator, "Alerts" (checked), "Markets" > "BTC" and a disabled
// "ETH", About (not shown in a tray) and Quit.
class TrayMenuTest : public TrayGroupTest {
protected:
    Json make(Json options) { return json_of(call("menu", "new", std::move(options))); }
    std::uint32_t rid_of(const Json& made) { return made["rid"].get<std::uint32_t>(); }

    TrayMenuTest() {
        open_ = make({{"kind", "item"}, {"id", "open"}, {"text", "&Open"}});
        alerts_ =
            make({{"kind", "check"}, {"id", "alerts"}, {"text", "Alerts"}, {"checked", true}});
        const Json btc = make({{"kind", "item"}, {"id", "btc"}, {"text", "BTC"}});
        const Json eth =
            make({{"kind", "item"}, {"id", "eth"}, {"text", "ETH"}, {"enabled", false}});
        const Json markets = make({{"kind", "submenu"},
                                   {"id", "markets"},
                                   {"text", "Markets"},
                                   {"items", {rid_of(btc), rid_of(eth)}}});
        menu_ = make(
            {{"kind", "menu"},
             {"items",
              {rid_of(make({{"kind", "predefined"}, {"command", "about"}, {"text", "About"}})),
               rid_of(make({{"kind", "separator"}})), rid_of(open_),
               rid_of(make({{"kind", "separator"}})), rid_of(alerts_), rid_of(markets),
               rid_of(make({{"kind", "predefined"}, {"command", "quit"}, {"text", "Quit"}}))}}});
    }

    // The shown menu as (label or "-", marks...) lines, depth first.
    static std::vector<std::string> outline(const std::vector<TrayMenuItem>& items,
                                            std::string indent = "") {
        std::vector<std::string> lines;
        for (const TrayMenuItem& child : items) {
            std::string line =
                indent + (child.kind == TrayMenuItem::Kind::separator ? "-" : child.label);
            if (child.checked) line += *child.checked ? " [x]" : " [ ]";
            if (!child.enabled) line += " (disabled)";
            if (child.action) line += " (command)";
            lines.push_back(line);
            for (auto& nested : outline(child.children, indent + "  ")) lines.push_back(nested);
        }
        return lines;
    }
    const TrayMenuItem* shown(std::string_view label) {
        const auto find = [&](const auto& self,
                              const std::vector<TrayMenuItem>& items) -> const TrayMenuItem* {
            for (const auto& item : items) {
                if (item.label == label) return &item;
                if (const auto* found = self(self, item.children)) return found;
            }
            return nullptr;
        };
        return find(find, host_.items.at(0)->model->menu.items);
    }

    Json open_, alerts_, menu_;
};

TEST_F(TrayMenuTest, ThePageMenuIsShownWithoutTheApplicationMenusItems) {
    const auto rid = json_of(call("tray", "new", {{"menu", rid_of(menu_)}}));
    const TrayMenu& menu = host_.items[0]->model->menu;
    // About is left out, and with it the separator that would start the menu.
    EXPECT_EQ(outline(menu.items),
              (std::vector<std::string>{"Open", "-", "Alerts [x]", "Markets", "  BTC",
                                        "  ETH (disabled)", "Quit (command)"}));
    EXPECT_TRUE(host_.items[0]->model->properties.item_is_menu);
    // Every item has an id of its own.
    std::vector<std::string> ids;
    const auto collect = [&](const auto& self, const std::vector<TrayMenuItem>& items) -> void {
        for (const auto& item : items) {
            ids.push_back(item.id);
            self(self, item.children);
        }
    };
    collect(collect, menu.items);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(ids.size(), 7u);

    EXPECT_EQ(error_of(call("tray", "set_menu", {{"rid", rid}, {"menu", rid_of(open_)}})),
              "the resource " + std::to_string(rid_of(open_)) + " is a menu item, not a menu");
}

TEST_F(TrayMenuTest, ChangesToThePageMenuReachTheTray) {
    const auto rid = json_of(call("tray", "new", {{"menu", rid_of(menu_)}}));
    const auto& item = *host_.items[0];
    const std::string open_id = shown("Open")->id;

    json_of(call("menu", "set_text", {{"rid", rid_of(open_)}, {"text", "Show window"}}));
    ASSERT_EQ(item.menu_changes.size(), 1u);
    EXPECT_EQ(item.menu_changes[0].items.at(0).label, "Show window");

    json_of(call(
        "menu", "append",
        {{"rid", rid_of(menu_)}, {"items", rid_of(make({{"kind", "item"}, {"text", "Trade"}}))}}));
    ASSERT_EQ(item.menu_changes.size(), 2u);
    EXPECT_EQ(item.menu_changes[1].items.back().label, "Trade");
    EXPECT_EQ(shown("Show window")->id, open_id);  // an item keeps its id

    // A change that a tray menu does not show (a keyboard shortcut) is no change to it.
    json_of(call("menu", "set_accelerator", {{"rid", rid_of(open_)}, {"accelerator", "cmd+o"}}));
    EXPECT_EQ(item.menu_changes.size(), 2u);

    json_of(call("tray", "set_menu", {{"rid", rid}, {"menu", nullptr}}));
    EXPECT_TRUE(item.model->menu.items.empty());
    EXPECT_EQ(item.menu_changes.size(), 3u);
    EXPECT_FALSE(item.model->properties.item_is_menu);
    // Changes to the menu no longer concern the tray.
    json_of(call("menu", "set_text", {{"rid", rid_of(open_)}, {"text", "Open"}}));
    EXPECT_EQ(item.menu_changes.size(), 3u);
}

TEST_F(TrayMenuTest, ChoosingAnItemActivatesIt) {
    listen(std::string(kTrayMenuItemActivated));
    json_of(call("tray", "new", {{"id", "ticker"}, {"menu", rid_of(menu_)}}));
    StatusItemEvents& events = host_.items[0]->model->events;
    const auto& item = *host_.items[0];

    // A check item turns over; its new state is shown.
    ASSERT_TRUE(events.menu_item_activated(shown("Alerts")->id));
    EXPECT_EQ(shown("Alerts")->checked, false);
    ASSERT_FALSE(item.menu_changes.empty());

    // Only enabled items that open no submenu count; an opening is only a notice.
    events.menu_opened(shown("Markets")->id);
    ASSERT_TRUE(events.menu_item_activated(shown("ETH")->id));
    ASSERT_TRUE(events.menu_item_activated(shown("Markets")->id));
    ASSERT_TRUE(events.menu_item_activated(shown("BTC")->id));
    EXPECT_EQ(delivered(),
              (std::vector<Json>{{{"event", kTrayMenuItemActivated},
                                  {"payload", {{"id", "alerts"}, {"trayId", "ticker"}}}},
                                 {{"event", kTrayMenuItemActivated},
                                  {"payload", {{"id", "btc"}, {"trayId", "ticker"}}}}}));

    // A standard command is carried out by the port.
    ASSERT_TRUE(events.menu_item_activated(shown("Quit")->id));
    EXPECT_EQ(host_.actions, std::vector<MenuAction>{MenuAction::terminate});
    EXPECT_EQ(events.menu_item_activated("tallowick.page.0").error(),
              "there is no menu item \"tallowick.page.0\"");
}

}  // namespace
}  // namespace tallowick::shell::bridge
