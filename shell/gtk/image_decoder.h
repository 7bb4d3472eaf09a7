#pragma once
// Encoded pictures decoded to RGBA with GdkPixbuf.

#include <span>

#include "image.h"

namespace tallowick::shell::gtk {

// Decodes `data`, whose format and size the core has checked, with that format's loader
// only.
[[nodiscard]] std::expected<bridge::Image, std::string> decode_image(
    const bridge::EncodedImageInfo& info, std::span<const std::uint8_t> data);

}  // namespace tallowick::shell::gtk
