#include "nsmenu_from_model.h"

#include <memory>
#include <optional>
#include <vector>

#include "about_dialog.h"
#include "fatal.h"
#include "menu_plan.h"
#include "ns_image.h"
#include "text.h"

using tallowick::shell::AboutInfo;
using tallowick::shell::cocoa::CustomItemActivated;

// The target of the items AppKit does not route itself: an About item's (which opens the
// panel with what the item carries) and a custom item's (which reports its key). A menu
// item holds its target weakly, so each item keeps its own as its represented object.
@interface TallowickMenuItemTarget : NSObject
- (instancetype)initWithAbout:(std::optional<AboutInfo>)about;
- (instancetype)initWithKey:(std::uint64_t)key activated:(CustomItemActivated)activated;
- (void)showAboutPanel:(id)sender;
- (void)chooseCustomItem:(id)sender;
@end

@implementation TallowickMenuItemTarget {
    std::optional<AboutInfo> _about;
    std::uint64_t _key;
    CustomItemActivated _activated;
}

- (instancetype)initWithAbout:(std::optional<AboutInfo>)about {
    self = [super init];
    if (self != nil) _about = std::move(about);
    return self;
}

- (instancetype)initWithKey:(std::uint64_t)key activated:(CustomItemActivated)activated {
    self = [super init];
    if (self != nil) {
        _key = key;
        _activated = std::move(activated);
    }
    return self;
}

- (void)showAboutPanel:(id)sender {
    (void)sender;
    tallowick::shell::guard_system_callback(
        "showAboutPanel", [&] { tallowick::shell::cocoa::show_about_panel(_about); });
}

- (void)chooseCustomItem:(id)sender {
    (void)sender;
    tallowick::shell::guard_system_callback("chooseCustomItem", [&] {
        if (_activated) _activated(_key);
    });
}

@end

namespace tallowick::shell::cocoa {
namespace {

struct MenuMaker {
    CustomItemActivated activated;
    SubmenusById* submenus;

    NSMenu* menu(NSString* title, const std::vector<MenuItemPlan>& items, bool autoenables) const {
        NSMenu* made = [[NSMenu alloc] initWithTitle:title];
        [made setAutoenablesItems:autoenables ? YES : NO];
        for (const MenuItemPlan& plan : items) [made addItem:item(plan)];
        return made;
    }

    NSMenuItem* item(const MenuItemPlan& plan) const {
        if (plan.kind == MenuItemPlan::Kind::separator) return [NSMenuItem separatorItem];
        const SEL action =
            plan.action.empty() ? nullptr : NSSelectorFromString(ns_string(plan.action));
        NSMenuItem* made = [[NSMenuItem alloc] initWithTitle:ns_string(plan.title)
                                                      action:action
                                               keyEquivalent:ns_string(plan.key_equivalent.key)];
        [made setKeyEquivalentModifierMask:static_cast<NSEventModifierFlags>(
                                               plan.key_equivalent.modifier_mask)];
        [made setEnabled:plan.enabled ? YES : NO];
        switch (plan.kind) {
            case MenuItemPlan::Kind::about: {
                TallowickMenuItemTarget* target =
                    [[TallowickMenuItemTarget alloc] initWithAbout:plan.about];
                [made setRepresentedObject:target];
                [made setTarget:target];
                [made setAction:@selector(showAboutPanel:)];
                break;
            }
            case MenuItemPlan::Kind::custom: {
                TallowickMenuItemTarget* target =
                    [[TallowickMenuItemTarget alloc] initWithKey:plan.custom_key
                                                       activated:activated];
                [made setRepresentedObject:target];
                [made setTarget:target];
                [made setAction:@selector(chooseCustomItem:)];
                if (plan.checked) {
                    [made setState:*plan.checked ? NSControlStateValueOn : NSControlStateValueOff];
                }
                if (plan.icon && plan.icon->rgba) {
                    // Shown at the menu's text height, whatever its pixel size.
                    [made setImage:ns_image_from_rgba(plan.icon->width, plan.icon->height,
                                                      *plan.icon->rgba, 16)];
                }
                break;
            }
            case MenuItemPlan::Kind::submenu: {
                NSMenu* submenu = menu(ns_string(plan.title), plan.items, plan.autoenables_items);
                [made setSubmenu:submenu];
                if (plan.role == MenuRole::services) {
                    [[NSApplication sharedApplication] setServicesMenu:submenu];
                }
                if (submenus != nullptr) submenus->insert_or_assign(plan.id, submenu);
                break;
            }
            case MenuItemPlan::Kind::command:
            case MenuItemPlan::Kind::separator:
                break;
        }
        return made;
    }
};

}  // namespace

NSMenu* nsmenu_from_model(const MenuBar& bar, CustomItemActivated activated,
                          SubmenusById* submenus) {
    const MenuMaker maker{std::move(activated), submenus};
    return maker.menu(@"", menu_bar_plan(bar), false);
}

std::expected<void, MenuError> CocoaAppMenuHost::set_main_menu(const MenuBar& bar) {
    SubmenusById submenus;
    NSMenu* main_menu = nsmenu_from_model(bar, custom_item_activated_, &submenus);
    [application_ setMainMenu:main_menu];
    submenus_ = std::move(submenus);
    return {};
}

std::expected<NSMenu*, MenuError> CocoaAppMenuHost::submenu_of(const Submenu& submenu) const {
    const auto found = submenus_.find(submenu.id);
    if (found == submenus_.end()) {
        return std::unexpected(
            MenuError{"the submenu \"" + submenu.id + "\" is not in the main menu"});
    }
    return found->second;
}

std::expected<void, MenuError> CocoaAppMenuHost::set_windows_menu(const Submenu& submenu) {
    auto menu = submenu_of(submenu);
    if (!menu) return std::unexpected(std::move(menu.error()));
    [application_ setWindowsMenu:*menu];
    return {};
}

std::expected<void, MenuError> CocoaAppMenuHost::set_help_menu(const Submenu& submenu) {
    auto menu = submenu_of(submenu);
    if (!menu) return std::unexpected(std::move(menu.error()));
    [application_ setHelpMenu:*menu];
    return {};
}

}  // namespace tallowick::shell::cocoa
