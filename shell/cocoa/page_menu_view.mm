#include "page_menu_view.h"

namespace tallowick::shell::cocoa {

CustomItemActivated page_menu_activation(PortState& native) {
    return [&native](std::uint64_t key) {
        if (native.page_environment) native.page_environment->menus().activate(key);
    };
}

std::expected<void, std::string> popup_page_menu(PortState& native, std::string_view window_label,
                                                 const MenuBar& menu,
                                                 std::optional<bridge::Point> position) {
    const auto found = native.windows.find(window_label);
    if (found == native.windows.end()) {
        return std::unexpected("there is no window \"" + std::string(window_label) + "\"");
    }
    NSWindow* window = found->second;
    NSView* content = [window contentView];
    NSMenu* popup = nsmenu_from_model(menu, page_menu_activation(native));
    NSPoint at;
    if (position) {
        // From the window's top-left corner in pixels to the content view's points, whose
        // origin is its bottom-left corner.
        const double scale = [window backingScaleFactor];
        const double title_bar = [window frame].size.height - [content frame].size.height;
        at = NSMakePoint(position->x / scale,
                         [content frame].size.height - (position->y / scale - title_bar));
    } else {
        at = [window mouseLocationOutsideOfEventStream];
        at = [content convertPoint:at fromView:nil];
    }
    [popup popUpMenuPositioningItem:nil atLocation:at inView:content];
    return {};
}

}  // namespace tallowick::shell::cocoa
