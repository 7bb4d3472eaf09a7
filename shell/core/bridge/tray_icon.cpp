#include "tray_icon.h"

namespace tallowick::shell::bridge {

std::expected<TrayPixmap, std::string> tray_pixmap(const Image& image) {
    if (image.width > kMaxTrayIconSide || image.height > kMaxTrayIconSide) {
        return std::unexpected("a tray icon is at most " + std::to_string(kMaxTrayIconSide) + "x" +
                               std::to_string(kMaxTrayIconSide) + " pixels, not " +
                               std::to_string(image.width) + "x" + std::to_string(image.height));
    }
    const std::size_t pixels = std::size_t{image.width} * image.height;
    if (image.rgba.size() != pixels * 4) {
        return std::unexpected("the image's pixels do not match its size");
    }
    TrayPixmap pixmap{
        static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height), {}};
    pixmap.argb.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels * 4; i += 4) {
        pixmap.argb[i] = image.rgba[i + 3];
        pixmap.argb[i + 1] = image.rgba[i];
        pixmap.argb[i + 2] = image.rgba[i + 1];
        pixmap.argb[i + 3] = image.rgba[i + 2];
    }
    return pixmap;
}

std::string_view tray_status_name(TrayStatus status) {
    return status == TrayStatus::active ? "Active" : "Passive";
}

std::vector<TrayItemSignal> tray_item_signals(const TrayItemProperties& before,
                                              const TrayItemProperties& after) {
    std::vector<TrayItemSignal> signals;
    if (before.title != after.title) signals.push_back(TrayItemSignal::new_title);
    if (before.pixmap != after.pixmap || before.icon_name != after.icon_name) {
        signals.push_back(TrayItemSignal::new_icon);
    }
    if (before.tooltip != after.tooltip) signals.push_back(TrayItemSignal::new_tool_tip);
    if (before.status != after.status) signals.push_back(TrayItemSignal::new_status);
    return signals;
}

}  // namespace tallowick::shell::bridge
