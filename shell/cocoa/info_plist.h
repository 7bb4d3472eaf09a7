#pragma once
// The application bundle's Info.plist, written from the configuration record: the keys
// macOS reads to launch the bundle, name it, show its icon and allow its pages the camera
// and microphone (without a usage text the system ends the process on first use).

#include <string>

#include "product_config.h"

namespace tallowick::shell::cocoa {

inline constexpr std::string_view kMinimumSystemVersion = "11.0";
inline constexpr std::string_view kBundleIconFile = "icon.icns";

// The whole property list, as XML (Apple's "PropertyList-1.0" document type).
// CFBundleShortVersionString is the version as given; CFBundleVersion its numeric part
// ("1.2.3" of "1.2.3-beta.1+7"), the only form the system compares.
[[nodiscard]] std::string info_plist_xml(const ProductConfig& config);

// `text` with the characters XML gives a meaning (& < > " ') written as references.
[[nodiscard]] std::string xml_escaped(std::string_view text);

}  // namespace tallowick::shell::cocoa
