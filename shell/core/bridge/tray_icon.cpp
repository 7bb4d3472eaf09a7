#include "tray_icon.h"

namespace tallowick::shell::bridge {

std::expected<Image, std::string> tray_icon_image(const Image& image) {
    if (image.width > kMaxTrayIconSide || image.height > kMaxTrayIconSide) {
        return std::unexpected("a tray icon is at most " + std::to_string(kMaxTrayIconSide) + "x" +
                               std::to_string(kMaxTrayIconSide) + " pixels, not " +
                               std::to_string(image.width) + "x" + std::to_string(image.height));
    }
    if (image.rgba.size() != std::size_t{image.width} * image.height * 4) {
        return std::unexpected("the image's pixels do not match its size");
    }
    return image;
}

std::vector<TrayChange> tray_changes(const TrayItemProperties& before,
                                     const TrayItemProperties& after) {
    std::vector<TrayChange> changes;
    if (before.title != after.title) changes.push_back(TrayChange::title);
    if (before.icon != after.icon || before.icon_name != after.icon_name) {
        changes.push_back(TrayChange::icon);
    }
    if (before.tooltip != after.tooltip) changes.push_back(TrayChange::tooltip);
    if (before.status != after.status) changes.push_back(TrayChange::status);
    return changes;
}

}  // namespace tallowick::shell::bridge
