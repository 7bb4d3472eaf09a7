#pragma once
// The core's tray item in the StatusNotifierItem protocol's own forms.

#include <cstdint>
#include <string_view>
#include <vector>

#include "image.h"
#include "tray_icon.h"

namespace tallowick::shell::gtk {

// One picture as the protocol's IconPixmap carries it: ARGB32 in network byte order
// (bytes A, R, G, B for each pixel), not premultiplied, rows top to bottom.
struct ArgbPixmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> argb;
};

// The pixmap of an RGBA picture whose size the core has checked (tray_icon_image).
[[nodiscard]] ArgbPixmap argb_pixmap(const bridge::Image& image);

// The protocol's Status: "Active" or "Passive".
[[nodiscard]] std::string_view status_name(bridge::TrayStatus status);

}  // namespace tallowick::shell::gtk
