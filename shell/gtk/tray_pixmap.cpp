#include "tray_pixmap.h"

namespace tallowick::shell::gtk {

ArgbPixmap argb_pixmap(const bridge::Image& image) {
    ArgbPixmap pixmap{
        static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height), {}};
    pixmap.argb.resize(image.rgba.size());
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        pixmap.argb[i] = image.rgba[i + 3];
        pixmap.argb[i + 1] = image.rgba[i];
        pixmap.argb[i + 2] = image.rgba[i + 1];
        pixmap.argb[i + 3] = image.rgba[i + 2];
    }
    return pixmap;
}

std::string_view status_name(bridge::TrayStatus status) {
    return status == bridge::TrayStatus::active ? "Active" : "Passive";
}

}  // namespace tallowick::shell::gtk
