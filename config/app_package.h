#pragma once
// Package information: who the application is, as the menu, the About panel and the
// page's name and version queries report it.

#include <string>
#include <string_view>

#include "semantic_version.h"

namespace tallowick {

inline constexpr std::string_view kProductName = "Tallowick";
inline constexpr std::string_view kIdentifier = "com.tallowick.desktop";
inline constexpr std::string_view kAuthors = "Tallowick";
inline constexpr std::string_view kDescription = "Tallowick Desktop";
inline constexpr std::string_view kExecutableName = "tallowick";

struct AppPackage {
    std::string name;         // a copy of the product name
    SemanticVersion version;  // the version text, parsed
    std::string_view authors = kAuthors;
    std::string_view description = kDescription;
    std::string_view executable_name = kExecutableName;
};

}  // namespace tallowick
