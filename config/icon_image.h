#pragma once
// A picture as 8-bit red, green, blue, alpha bytes, rows from top to bottom.

#include <cstdint>
#include <span>

namespace tallowick {

struct IconImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;  // width * height * 4 bytes, borrowed
};

// The default window icon: icons/32x32.png, decoded when the program was built and kept
// as a constant; the result borrows it.
[[nodiscard]] IconImage default_window_icon();

}  // namespace tallowick
