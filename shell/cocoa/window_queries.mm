#include "window_queries.h"

#include "screen_geometry.h"
#include "text.h"

namespace tallowick::shell::cocoa {
namespace {

PointRect point_rect(NSRect rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// The height of the primary screen, which AppKit's screen coordinates start from.
double primary_height() {
    NSArray<NSScreen*>* screens = [NSScreen screens];
    return [screens count] > 0 ? [screens[0] frame].size.height : 0;
}

std::string no_window(std::string_view label) {
    return "there is no window \"" + std::string(label) + "\"";
}

}  // namespace

bridge::Monitors screen_monitors() {
    bridge::Monitors monitors;
    NSArray<NSScreen*>* screens = [NSScreen screens];
    const double height = primary_height();
    for (NSScreen* screen in screens) {
        const double scale = [screen backingScaleFactor];
        monitors.list.push_back({
            .name = std_string([screen localizedName]),
            .geometry = physical_screen_rect(point_rect([screen frame]), height, scale),
            .work_area = physical_screen_rect(point_rect([screen visibleFrame]), height, scale),
            .scale_factor = scale,
        });
    }
    if (!monitors.list.empty()) monitors.primary = 0;
    return monitors;
}

std::expected<bridge::WindowFacts, std::string> window_facts(const PortState& native,
                                                             std::string_view window_label) {
    const auto found = native.windows.find(window_label);
    if (found == native.windows.end()) return std::unexpected(no_window(window_label));
    NSWindow* window = found->second;
    const double scale = [window backingScaleFactor];
    const double height = primary_height();
    const NSRect frame = [window frame];
    const NSRect content = [window contentRectForFrameRect:frame];
    const bridge::Rect outer = physical_screen_rect(point_rect(frame), height, scale);
    const bridge::Rect inner = physical_screen_rect(point_rect(content), height, scale);
    const NSWindowStyleMask style = [window styleMask];

    bridge::WindowFacts facts;
    facts.title = std_string([window title]);
    facts.outer_position = outer.position;
    facts.inner_position = inner.position;
    facts.outer_size = outer.size;
    facts.inner_size = inner.size;
    facts.scale_factor = scale;
    NSArray<NSScreen*>* screens = [NSScreen screens];
    for (NSUInteger index = 0; index < [screens count]; ++index) {
        if (screens[index] == [window screen]) facts.monitor = index;
    }
    facts.always_on_top = [window level] > NSNormalWindowLevel;
    facts.closable = (style & NSWindowStyleMaskClosable) != 0;
    facts.decorated = (style & NSWindowStyleMaskTitled) != 0;
    facts.enabled = true;
    facts.focused = [window isKeyWindow] == YES;
    facts.fullscreen = (style & NSWindowStyleMaskFullScreen) != 0;
    facts.maximizable = (style & NSWindowStyleMaskResizable) != 0;
    facts.maximized = [window isZoomed] == YES;
    facts.minimizable = (style & NSWindowStyleMaskMiniaturizable) != 0;
    facts.minimized = [window isMiniaturized] == YES;
    facts.resizable = (style & NSWindowStyleMaskResizable) != 0;
    facts.visible = [window isVisible] == YES;
    return facts;
}

std::expected<bridge::Point, std::string> pointer_position() {
    const NSPoint location = [NSEvent mouseLocation];
    NSArray<NSScreen*>* screens = [NSScreen screens];
    double scale = 1;
    for (NSScreen* screen in screens) {
        if (NSPointInRect(location, [screen frame])) scale = [screen backingScaleFactor];
    }
    return physical_screen_point(location.x, location.y, primary_height(), scale);
}

std::vector<bridge::Host::WebViewPlace> web_view_places(const PortState& native) {
    std::vector<bridge::Host::WebViewPlace> places;
    // Each web view is its window's only one, under the same label.
    for (const auto& entry : native.web_views) places.push_back({entry.first, entry.first});
    return places;
}

std::expected<bridge::Rect, std::string> web_view_bounds(const PortState& native,
                                                         std::string_view webview_label) {
    const auto found = native.web_views.find(webview_label);
    if (found == native.web_views.end()) {
        return std::unexpected("there is no web view \"" + std::string(webview_label) + "\"");
    }
    WKWebView* web_view = found->second;
    NSWindow* window = [web_view window];
    if (window == nil) return std::unexpected(no_window(webview_label));
    const NSRect in_window = [web_view convertRect:[web_view bounds] toView:nil];
    return physical_rect_in_window(point_rect(in_window), [window frame].size.height,
                                   [window backingScaleFactor]);
}

}  // namespace tallowick::shell::cocoa
