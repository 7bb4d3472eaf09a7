#pragma once
// Packaging settings. Nothing at run time reads them except the About panel, which finds
// no copyright and no publisher here.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

// The packaging icons, in this order; the first PNG is also the default window icon.
inline constexpr std::array<std::string_view, 5> kBundleIcons = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
    "icons/icon.icns", "icons/icon.ico",
};

struct FileAssociation {
    std::vector<std::string> extensions;
    std::string name;
    std::string mime_type;
};

struct BundleSettings {
    bool active = false;
    std::vector<std::string> targets;
    std::vector<std::string> icons;
    std::optional<std::string> publisher;
    std::optional<std::string> homepage;
    std::optional<std::string> copyright;
    std::optional<std::string> category;
    std::optional<std::string> license;
    std::optional<std::string> license_file;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
    std::vector<FileAssociation> file_associations;
    std::vector<std::string> resources;
    std::vector<std::string> external_binaries;
};

}  // namespace tallowick
