// The menu model as GTK shows it: the GMenuModel of the menu bar and the menu's keyboard
// shortcuts. GMenu and shortcut triggers need no display.
#include "gmenu_from_model.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "default_menu.h"
#include "menu_model.h"

namespace tallowick::shell::gtk {
namespace {

// Gives "" both for a missing attribute and for one that is not a string, so callers cannot tell
// these from an empty text. The "s" format hands out a newly allocated copy, which is freed here
// once it has been copied into the result.
[[nodiscard]] std::string string_attribute(GMenuModel* model, int index, const char* name) {
    char* value = nullptr;
    if (!g_menu_model_get_item_attribute(model, index, name, "s", &value)) return "";
    std::string text(value);
    g_free(value);
    return text;
}

// One line per entry: "Title >" for a submenu (its items follow, indented), "---" between
// sections, and "Label -> action(target) [accel]" for an item.
void describe(GMenuModel* model, const std::string& indent, std::vector<std::string>& lines) {
    const int count = g_menu_model_get_n_items(model);
    for (int i = 0; i < count; ++i) {
        // The link is returned with a reference of its own, which GObjectPtr releases; without a
        // link it is null and the condition is false. A section keeps its parent's indent because
        // GTK shows it in the same menu, with a line between sections. Sections are tested first
        // since they have no line of their own.
        if (GObjectPtr<GMenuModel> section{
                g_menu_model_get_item_link(model, i, G_MENU_LINK_SECTION)}) {
            if (i > 0) lines.push_back(indent + "---");
            describe(section.get(), indent, lines);
            continue;
        }
        const std::string label = string_attribute(model, i, G_MENU_ATTRIBUTE_LABEL);
        // Two more spaces of indent mark the submenu's items as lying inside it.
        if (GObjectPtr<GMenuModel> submenu{
                g_menu_model_get_item_link(model, i, G_MENU_LINK_SUBMENU)}) {
            lines.push_back(indent + label + " >");
            describe(submenu.get(), indent + "  ", lines);
            continue;
        }
        std::string line = indent + label;
        // The action is left out of the line when it is missing, which is how a disabled item can
        // be told from an enabled one.
        if (const std::string action = string_attribute(model, i, G_MENU_ATTRIBUTE_ACTION);
            !action.empty()) {
            line += " -> " + action;
        }
        // The value comes with a reference that must be given back. g_variant_get_string just
        // lends its text, so the text is copied into the line before the unref. Targets are read
        // as strings, the one type these menus use here.
        if (GVariant* target =
                g_menu_model_get_item_attribute_value(model, i, G_MENU_ATTRIBUTE_TARGET, nullptr)) {
            line += std::string("(") + g_variant_get_string(target, nullptr) + ")";
            g_variant_unref(target);
        }
        if (const std::string accel = string_attribute(model, i, "accel"); !accel.empty()) {
            line += " [" + accel + "]";
        }
        lines.push_back(line);
    }
}

[[nodiscard]] std::vector<std::string> describe(const MenuBar& bar) {
    std::vector<std::string> lines;
    // The temporary that owns the menu lives until the end of this full expression, so the raw
    // pointer stays valid for the whole walk.
    describe(G_MENU_MODEL(gmenu_from_model(bar).get()), "", lines);
    return lines;
}

[[nodiscard]] MenuBar standard_bar(const std::string& name) {
    auto bar = build_default_menu(
        MenuProductInfo{.product_name = name, .package_name = name, .package_version = "0.1.0"},
        name);
    EXPECT_TRUE(bar.has_value());
    // If building failed, the caller gets an empty bar and its comparison fails, instead of a
    // missing value being read.
    return bar.value_or(MenuBar{});
}

// The expected text takes this id from the bar itself, so the test does not depend on how the
// builder chooses it. The About item must be the first item of the first submenu; std::get throws
// otherwise.
[[nodiscard]] std::string about_item_id(const MenuBar& bar) {
    const auto& application = std::get<Submenu>(bar.entries.front().kind);
    return std::get<AboutItem>(application.items.front().kind).id;
}

TEST(GMenuFromModel, StandardMenuBarAsLinuxShowsIt) {
    const MenuBar bar = standard_bar("Tallowick");
    // Services and Hide Others are left out, with the separators they would leave
    // doubled; the empty Help menu is not shown.
    const std::vector<std::string> expected = {
        "Tallowick >",
        "  About Tallowick -> app.about(" + about_item_id(bar) + ")",
        "  ---",
        "  Hide Tallowick -> app.hide [<Primary>h]",
        "  ---",
        "  Quit Tallowick -> app.quit [<Primary>q]",
        "File >",
        "  Close Window -> app.close-window [<Primary>w]",
        "Edit >",
        "  Undo -> app.undo [<Primary>z]",
        "  Redo -> app.redo [<Primary><Shift>z]",
        "  ---",
        "  Cut -> app.cut [<Primary>x]",
        "  Copy -> app.copy [<Primary>c]",
        "  Paste -> app.paste [<Primary>v]",
        "  Select All -> app.select-all [<Primary>a]",
        "View >",
        "  Toggle Full Screen -> app.toggle-full-screen [F11]",
        "Window >",
        "  Minimize -> app.minimize [<Primary>m]",
        "  Zoom -> app.zoom",
        "  ---",
        "  Close Window -> app.close-window [<Primary>w]",
    };
    EXPECT_EQ(describe(bar), expected);
}

TEST(GMenuFromModel, UnderscoresShowAsThemselvesNotAsMnemonics) {
    const std::vector<std::string> lines = describe(standard_bar("Tally_Wick"));
    // Checked before indexing, since a menu with fewer lines would be read past its end.
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[0], "Tally__Wick >");
    // The first 22 characters end just after the arrow, which leaves out the action and the About
    // item's id.
    EXPECT_EQ(lines[1].substr(0, 22), "  About Tally__Wick ->");
}

TEST(GMenuFromModel, EntriesNotShownAndDisabledItems) {
    auto quit = make_standard_item("Quit", std::nullopt, MenuAction::terminate);
    auto zoom = make_standard_item("Zoom", std::nullopt, MenuAction::perform_zoom);
    auto top_level_item = make_standard_item("Stray", std::nullopt, MenuAction::copy);
    ASSERT_TRUE(quit && zoom && top_level_item);
    // Has to be set before zoom is copied into the submenu below.
    std::get<StandardItem>(zoom->kind).enabled = false;
    auto empty = make_submenu("Empty", {});
    auto inner = make_submenu("More", {*quit});
    ASSERT_TRUE(empty && inner);
    auto outer = make_submenu("Outer", {*zoom, MenuItem{*empty}, MenuItem{*inner}});
    ASSERT_TRUE(outer);
    // "Stray" is dropped because the bar shows submenus and not single items. "Empty" is dropped
    // both here and inside "Outer", whereas "More" stays because it holds Quit.
    const MenuBar bar{"bar", {*top_level_item, MenuItem{*outer}, MenuItem{*empty}}};

    const std::vector<std::string> expected = {
        "Outer >",
        "  Zoom",  // disabled: no action, so GTK shows it greyed out
        "  More >",
        "    Quit -> app.quit",
    };
    EXPECT_EQ(describe(bar), expected);
}

// A page's items: plain ones share one action told their key, a check item has an action
// of its own (its state is the check mark), a disabled one none; an icon is attached.
TEST(GMenuFromModel, PageItemsAndTheirShortcuts) {
    // The four bytes fill the 1 by 1 icon given to "Chart"; the icon shares them through the
    // pointer.
    const auto pixels = std::make_shared<const std::vector<std::uint8_t>>(
        std::vector<std::uint8_t>{255, 0, 0, 255});
    const KeyEquivalent ctrl_b = KeyEquivalent::make("b", Modifier::command).value();
    const KeyEquivalent ctrl_k = KeyEquivalent::make("k", Modifier::command).value();
    // "Buy_now" and "Chart" share a key on purpose, for the shortcut check at the end. The sixth
    // value is the check mark: set for "Alerts", which makes it a check item, and unset for the
    // others.
    const std::vector<MenuItem> items = {
        MenuItem{CustomItem{"p1", 41, "Buy_now", ctrl_b, true, std::nullopt, std::nullopt}},
        MenuItem{CustomItem{"p2", 42, "Alerts", ctrl_k, true, true, std::nullopt}},
        MenuItem{CustomItem{"p3", 43, "Off", std::nullopt, false, std::nullopt, std::nullopt}},
        MenuItem{CustomItem{"p4", 44, "Chart", ctrl_b, true, std::nullopt, MenuIcon{1, 1, pixels}}},
    };
    const MenuBar bar{"bar", {MenuItem{make_submenu("Orders", items).value()}}};
    // Both items with the shared key still show it in the menu; the clash is settled in
    // menu_shortcuts alone.
    EXPECT_EQ(describe(bar), (std::vector<std::string>{
                                 "Orders >",
                                 "  Buy__now -> app.page-item(41) [<Primary>b]",
                                 "  Alerts -> app.page-check-42 [<Primary>k]",
                                 "  Off",
                                 "  Chart -> app.page-item(44) [<Primary>b]",
                             }));
    // describe leaves icons out, so the model is built again and followed by hand: submenu 0 of
    // the bar, section 0 of that, then item 3, "Chart".
    GObjectPtr<GMenu> menu = gmenu_from_model(bar);
    GObjectPtr<GMenuModel> orders(
        g_menu_model_get_item_link(G_MENU_MODEL(menu.get()), 0, G_MENU_LINK_SUBMENU));
    GObjectPtr<GMenuModel> section(
        g_menu_model_get_item_link(orders.get(), 0, G_MENU_LINK_SECTION));
    GVariant* icon =
        g_menu_model_get_item_attribute_value(section.get(), 3, G_MENU_ATTRIBUTE_ICON, nullptr);
    EXPECT_NE(icon, nullptr);
    // A failed EXPECT_NE does not stop the test, so the null check is still needed before the
    // reference is released.
    if (icon != nullptr) g_variant_unref(icon);

    // The first item with a key keeps it.
    const std::vector<MenuShortcut> expected = {
        {"<Primary>b", "page-item", "41"},
        {"<Primary>k", "page-check-42", std::nullopt},
    };
    // A plain item needs its number as the target because its action is shared, while a check
    // item's number is already in its action's name. "Chart" gets no entry, as its key was taken
    // by 41.
    EXPECT_EQ(menu_shortcuts(bar), expected);
}

TEST(MenuShortcuts, OnePerKeyAndCommandInGtkSyntax) {
    // The order is that of the first appearance in the menu. Close Window is in both File and
    // Window but is listed once, and items without a key, such as Zoom, are missing.
    const std::vector<MenuShortcut> expected = {
        {"<Primary>h", "hide"},         {"<Primary>q", "quit"},
        {"<Primary>w", "close-window"}, {"<Primary>z", "undo"},
        {"<Primary><Shift>z", "redo"},  {"<Primary>x", "cut"},
        {"<Primary>c", "copy"},         {"<Primary>v", "paste"},
        {"<Primary>a", "select-all"},   {"F11", "toggle-full-screen"},
        {"<Primary>m", "minimize"},
    };
    EXPECT_EQ(menu_shortcuts(standard_bar("Tallowick")), expected);
}

// Command is Ctrl on Linux; Shift stays a modifier of the lower-case key.
TEST(MenuShortcuts, TriggersAreTheLinuxKeys) {
    struct Case {
        const char* accelerator;
        guint keyval;
        GdkModifierType modifiers;
    };
    // The redo key is GDK_KEY_z with the Shift mask and not GDK_KEY_Z; the upper-case key value
    // would be a different trigger.
    const Case cases[] = {
        {"<Primary>q", GDK_KEY_q, GDK_CONTROL_MASK},
        {"<Primary><Shift>z", GDK_KEY_z, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)},
        {"F11", GDK_KEY_F11, GdkModifierType(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accelerator);
        GObjectPtr<GtkShortcutTrigger> trigger(gtk_shortcut_trigger_parse_string(c.accelerator));
        // Parsing gives null for text GTK cannot read, and other kinds of trigger exist, so both
        // are ruled out before the casts below.
        ASSERT_TRUE(trigger && GTK_IS_KEYVAL_TRIGGER(trigger.get()));
        EXPECT_EQ(gtk_keyval_trigger_get_keyval(GTK_KEYVAL_TRIGGER(trigger.get())), c.keyval);
        EXPECT_EQ(gtk_keyval_trigger_get_modifiers(GTK_KEYVAL_TRIGGER(trigger.get())), c.modifiers);
    }
}

TEST(MenuShortcuts, AnAcceleratorGtkCannotReadIsAnError) {
    // The application is created without an id and is not run, which is enough to hold shortcuts.
    GObjectPtr<GtkApplication> application(
        gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS));
    // The first shortcut is valid, so the error has to come from the second; its message must
    // quote both the accelerator and the action, to show which entry was at fault.
    const auto set = set_menu_shortcuts(application.get(),
                                        {{"<Primary>q", "quit"}, {"<Primary><Bogus>", "copy"}});
    ASSERT_FALSE(set.has_value());
    EXPECT_NE(set.error().message.find("\"<Primary><Bogus>\""), std::string::npos)
        << set.error().message;
    EXPECT_NE(set.error().message.find("\"copy\""), std::string::npos) << set.error().message;
}

}  // namespace
}  // namespace tallowick::shell::gtk
