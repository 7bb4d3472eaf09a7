/*
 * Turns the menu model into a tree of plain values by visiting each item's variant and recursing
 * through submenus. Both public functions go through the same visitor, which starts a plan from
 * the common fields and then adds what the item's type needs. A field the visitor leaves alone
 * keeps its default from MenuItemPlan, so changing a default there changes the plans made here.
 */
#include "menu_plan.h"

#include <variant>

namespace tallowick::shell::cocoa {
namespace {

// The role follows the identifier, not the title, so a relabelled menu keeps it. This runs for
// nested submenus as well as for the bar's own entries.
MenuRole submenu_role(const Submenu& submenu) {
    if (submenu.id == kWindowMenuId) return MenuRole::window;
    if (submenu.id == kHelpMenuId) return MenuRole::help;
    return MenuRole::none;
}

MenuItemPlan plan_of(MenuItemPlan::Kind kind, const std::string& id, const std::string& title) {
    MenuItemPlan plan;
    plan.kind = kind;
    plan.id = id;
    plan.title = title;
    return plan;
}

// An alternative of the model's variant that no overload accepts stops the build at std::visit.
struct PlanItem {
    MenuItemPlan operator()(const StandardItem& item) const {
        MenuItemPlan plan = plan_of(MenuItemPlan::Kind::command, item.id, item.label);
        plan.action = std::string(action_message(item.action));
        plan.key_equivalent = cocoa_key_equivalent(item.key_equivalent);
        plan.enabled = item.enabled;
        return plan;
    }
    MenuItemPlan operator()(const SeparatorItem& item) const {
        return plan_of(MenuItemPlan::Kind::separator, item.id, "");
    }
    MenuItemPlan operator()(const ServicesItem& item) const {
        MenuItemPlan plan = plan_of(MenuItemPlan::Kind::submenu, item.id, item.label);
        plan.enabled = item.enabled;
        // The role is what tells this plan from an ordinary submenu that happens to have no items.
        plan.role = MenuRole::services;
        return plan;
    }
    MenuItemPlan operator()(const AboutItem& item) const {
        MenuItemPlan plan = plan_of(MenuItemPlan::Kind::about, item.id, item.label);
        plan.enabled = item.enabled;
        plan.about = item.about;
        return plan;
    }
    MenuItemPlan operator()(const Submenu& submenu) const {
        MenuItemPlan plan = plan_of(MenuItemPlan::Kind::submenu, submenu.id, submenu.title);
        plan.enabled = submenu.enabled;
        plan.role = submenu_role(submenu);
        plan.autoenables_items = submenu.automatic_enabling;
        plan.items.reserve(submenu.items.size());
        // Recursion goes back through menu_item_plan, so items keep their order at any depth.
        for (const MenuItem& item : submenu.items) plan.items.push_back(menu_item_plan(item));
        return plan;
    }
    MenuItemPlan operator()(const CustomItem& item) const {
        MenuItemPlan plan = plan_of(MenuItemPlan::Kind::custom, item.id, item.label);
        plan.key_equivalent = cocoa_key_equivalent(item.key_equivalent);
        plan.enabled = item.enabled;
        plan.checked = item.checked;
        plan.custom_key = item.key;
        plan.icon = item.icon;
        return plan;
    }
};

}  // namespace

MenuItemPlan menu_item_plan(const MenuItem& item) { return std::visit(PlanItem{}, item.kind); }

std::vector<MenuItemPlan> menu_bar_plan(const MenuBar& bar) {
    std::vector<MenuItemPlan> entries;
    entries.reserve(bar.entries.size());
    for (const MenuItem& entry : bar.entries) entries.push_back(menu_item_plan(entry));
    return entries;
}

}  // namespace tallowick::shell::cocoa
