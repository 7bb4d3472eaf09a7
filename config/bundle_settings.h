#pragma once
// Packaging settings: the icons a package carries, and what the About panel and the
// macOS bundle's Info.plist show (no publisher, copyright or category here).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

// The packaging icons, in this order (icons/render.sh renders them from icons/icon.svg).
inline constexpr std::array<std::string_view, 5> kBundleIcons = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
    "icons/icon.icns", "icons/icon.ico",
};

struct BundleSettings {
    std::vector<std::string> icons;  // kBundleIcons
    std::optional<std::string> publisher;
    std::optional<std::string> copyright;
    std::optional<std::string> category;  // the App Store's category, for Info.plist
};

}  // namespace tallowick
