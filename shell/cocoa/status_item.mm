#include "status_item.h"

#import <AppKit/AppKit.h>

#include <memory>
#include <vector>

#include "fatal.h"
#include "ns_image.h"
#include "screen_geometry.h"
#include "status_item_plan.h"
#include "text.h"

namespace bridge = tallowick::shell::bridge;
namespace cocoa = tallowick::shell::cocoa;

// A status item's menu or submenu, named by the model id of the item that opens it ("" for
// the menu itself), which is what its opening reports.
@interface TallowickStatusMenu : NSMenu
@property(nonatomic, copy) NSString* modelId;
@end

@implementation TallowickStatusMenu
@end

// Receives the button's clicks and the menu's choices and openings, and reports them to
// the core.
@interface TallowickStatusItemTarget : NSObject <NSMenuDelegate>
- (instancetype)initWithEvents:(bridge::StatusItemEvents*)events;
- (void)buttonClicked:(id)sender;
- (void)menuItemChosen:(id)sender;
@property(nonatomic, strong) NSMenu* contextMenu;  // opened by a right click, when set
@end

@implementation TallowickStatusItemTarget {
    bridge::StatusItemEvents* _events;
}

- (instancetype)initWithEvents:(bridge::StatusItemEvents*)events {
    self = [super init];
    if (self != nil) _events = events;
    return self;
}

- (void)buttonClicked:(id)sender {
    tallowick::shell::guard_system_callback("statusItemClicked", [&] {
        NSEvent* event = [[NSApplication sharedApplication] currentEvent];
        const auto click = cocoa::tray_click_for_button(event != nil ? [event buttonNumber] : 0);
        if (!click) return;
        if (*click == bridge::TrayClick::context && [self contextMenu] != nil) {
            NSView* button = sender;
            [[self contextMenu] popUpMenuPositioningItem:nil
                                              atLocation:NSMakePoint(0, [button bounds].size.height)
                                                  inView:button];
            return;
        }
        const NSPoint location = [NSEvent mouseLocation];
        NSArray<NSScreen*>* screens = [NSScreen screens];
        const double primary = [screens count] > 0 ? [screens[0] frame].size.height : 0;
        const double scale = [[NSScreen mainScreen] backingScaleFactor];
        const bridge::Point at =
            cocoa::physical_screen_point(location.x, location.y, primary, scale);
        _events->clicked(*click, static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y));
    });
}

- (void)menuItemChosen:(id)sender {
    tallowick::shell::guard_system_callback("statusMenuItemChosen", [&] {
        NSMenuItem* item = sender;
        (void)_events->menu_item_activated(cocoa::std_string([item representedObject]));
    });
}

- (void)menuWillOpen:(NSMenu*)menu {
    tallowick::shell::guard_system_callback("statusMenuWillOpen", [&] {
        if (![menu isKindOfClass:[TallowickStatusMenu class]]) return;
        _events->menu_opened(cocoa::std_string([static_cast<TallowickStatusMenu*>(menu) modelId]));
    });
}

@end

namespace tallowick::shell::cocoa {
namespace {

NSMenu* status_menu(const std::string& model_id, const std::vector<StatusMenuItemPlan>& items,
                    TallowickStatusItemTarget* target) {
    TallowickStatusMenu* menu = [[TallowickStatusMenu alloc] initWithTitle:@""];
    [menu setModelId:ns_string(model_id)];
    [menu setDelegate:target];
    [menu setAutoenablesItems:NO];
    for (const StatusMenuItemPlan& plan : items) {
        NSMenuItem* item = nil;
        if (plan.kind == StatusMenuItemPlan::Kind::separator) {
            item = [NSMenuItem separatorItem];
        } else {
            item = [[NSMenuItem alloc] initWithTitle:ns_string(plan.title)
                                              action:@selector(menuItemChosen:)
                                       keyEquivalent:@""];
            [item setTarget:target];
            [item setRepresentedObject:ns_string(plan.id)];
            [item setEnabled:plan.enabled ? YES : NO];
            if (plan.checked) {
                [item setState:*plan.checked ? NSControlStateValueOn : NSControlStateValueOff];
            }
            if (!plan.items.empty()) {
                [item setSubmenu:status_menu(plan.id, plan.items, target)];
            }
        }
        [menu addItem:item];
    }
    return menu;
}

class CocoaStatusItem final : public bridge::StatusItem {
public:
    explicit CocoaStatusItem(bridge::StatusItemModel model)
        : model_(model),
          item_([[NSStatusBar systemStatusBar] statusItemWithLength:NSVariableStatusItemLength]),
          target_([[TallowickStatusItemTarget alloc] initWithEvents:&model.events]) {
        NSStatusBarButton* button = [item_ button];
        [button setTarget:target_];
        [button setAction:@selector(buttonClicked:)];
        [button sendActionOn:NSEventMaskLeftMouseUp | NSEventMaskRightMouseUp |
                             NSEventMaskOtherMouseUp];
        apply();
    }
    CocoaStatusItem(const CocoaStatusItem&) = delete;
    CocoaStatusItem& operator=(const CocoaStatusItem&) = delete;
    ~CocoaStatusItem() override { [[NSStatusBar systemStatusBar] removeStatusItem:item_]; }

    void properties_changed(std::span<const bridge::TrayChange>) override { apply(); }
    void menu_changed() override { apply(); }

private:
    void apply() {
        const StatusItemPlan plan = status_item_plan(model_.properties, model_.menu);
        NSStatusBarButton* button = [item_ button];
        [button setToolTip:plan.tooltip.empty() ? nil : ns_string(plan.tooltip)];
        [button setTitle:ns_string(plan.title)];
        NSImage* image = nil;
        if (plan.has_image) {
            const bridge::Image& icon = *model_.properties.icon;
            // The status bar is 22 points high; the picture is drawn 18 points wide.
            image = ns_image_from_rgba(icon.width, icon.height, icon.rgba, 18);
        }
        [button setImage:image];
        [item_ setVisible:plan.visible ? YES : NO];
        NSMenu* menu = plan.menu.empty() ? nil : status_menu("", plan.menu, target_);
        [item_ setMenu:plan.click_opens_menu ? menu : nil];
        [target_ setContextMenu:plan.context_click_opens_menu ? menu : nil];
    }

    bridge::StatusItemModel model_;
    NSStatusItem* item_;
    TallowickStatusItemTarget* target_;
};

}  // namespace

void create_status_item(bridge::StatusItemModel model, bridge::Host::StatusItemDone done) {
    done(std::make_unique<CocoaStatusItem>(model));
}

}  // namespace tallowick::shell::cocoa
