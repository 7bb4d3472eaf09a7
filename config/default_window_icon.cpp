#include <cstdint>

#include "icon_image.h"

namespace tallowick {
namespace {

constexpr std::uint32_t kIconSize = 32;

// icons/32x32.png as 8-bit RGBA, rows top to bottom, decoded by the build.
constexpr std::uint8_t kDefaultWindowIconRgba[] = {
#include "default_window_icon_rgba.inc"
};
static_assert(sizeof(kDefaultWindowIconRgba) == kIconSize * kIconSize * 4);

}  // namespace

IconImage default_window_icon() {
    return {.width = kIconSize, .height = kIconSize, .rgba = kDefaultWindowIconRgba};
}

}  // namespace tallowick
