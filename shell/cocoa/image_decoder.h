#pragma once
// Encoded pictures (PNG, JPEG, ICO...) decoded by AppKit's image readers into RGBA.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "image.h"

namespace tallowick::shell::cocoa {

// The picture's pixels, straight alpha, rows top down. Data AppKit cannot read, and a
// picture larger than its header declared (`info`), are errors.
[[nodiscard]] std::expected<bridge::Image, std::string> decode_image(
    const bridge::EncodedImageInfo& info, std::span<const std::uint8_t> data);

}  // namespace tallowick::shell::cocoa
