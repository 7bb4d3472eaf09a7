/*
 * Turns the core's tray model into plain values for an AppKit status item, with no AppKit calls.
 * Menus are planned recursively, and whether one exists then decides what each click does.
 */
#include "status_item_plan.h"

namespace tallowick::shell::cocoa {
namespace {

using bridge::TrayMenuItem;

StatusMenuItemPlan plan_menu_item(const TrayMenuItem& item) {
    StatusMenuItemPlan plan;
    plan.id = item.id;
    // A separator keeps only its id; label, state and children are dropped.
    if (item.kind == TrayMenuItem::Kind::separator) {
        plan.kind = StatusMenuItemPlan::Kind::separator;
        return plan;
    }
    plan.title = item.label;
    plan.enabled = item.enabled;
    plan.checked = item.checked;
    plan.items.reserve(item.children.size());
    for (const TrayMenuItem& child : item.children) plan.items.push_back(plan_menu_item(child));
    return plan;
}

}  // namespace

StatusItemPlan status_item_plan(const bridge::TrayItemProperties& properties,
                                const bridge::TrayMenu& menu) {
    StatusItemPlan plan;
    plan.tooltip = properties.tooltip;
    plan.has_image = properties.icon.has_value();
    // An empty title falls back to the id, so an item without a picture still has text to show.
    if (!plan.has_image) plan.title = properties.title.empty() ? properties.id : properties.title;
    plan.visible = properties.status == bridge::TrayStatus::active;
    for (const TrayMenuItem& item : menu.items) plan.menu.push_back(plan_menu_item(item));
    const bool has_menu = !plan.menu.empty();
    // At most one of these two is true; with an empty menu both are false, so both clicks are
    // reported.
    plan.click_opens_menu = has_menu && properties.item_is_menu;
    plan.context_click_opens_menu = has_menu && !properties.item_is_menu;
    return plan;
}

std::optional<bridge::TrayClick> tray_click_for_button(std::int64_t button_number) {
    switch (button_number) {
        case 0:
            return bridge::TrayClick::primary;
        case 1:
            return bridge::TrayClick::context;
        // The middle button is the secondary click; the right one is context.
        case 2:
            return bridge::TrayClick::secondary;
        default:
            return std::nullopt;
    }
}

}  // namespace tallowick::shell::cocoa
