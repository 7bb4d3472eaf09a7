#include "info_plist.h"

#include <string_view>

namespace tallowick::shell::cocoa {
namespace {

class PlistWriter {
public:
    void string(std::string_view key, std::string_view value) {
        key_line(key);
        text_ += "\t<string>" + xml_escaped(value) + "</string>\n";
    }
    void boolean(std::string_view key, bool value) {
        key_line(key);
        text_ += value ? "\t<true/>\n" : "\t<false/>\n";
    }
    [[nodiscard]] std::string finish() && {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n" +
               text_ + "</dict>\n</plist>\n";
    }

private:
    void key_line(std::string_view key) { text_ += "\t<key>" + xml_escaped(key) + "</key>\n"; }
    std::string text_;
};

}  // namespace

std::string xml_escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string info_plist_xml(const ProductConfig& config) {
    const SemanticVersion& version = config.package.version;
    const std::string numeric_version = std::to_string(version.major) + "." +
                                        std::to_string(version.minor) + "." +
                                        std::to_string(version.patch);
    PlistWriter plist;
    plist.string("CFBundleDevelopmentRegion", "en");
    plist.string("CFBundleDisplayName", config.product_name);
    plist.string("CFBundleExecutable", config.package.executable_name);
    plist.string("CFBundleIconFile", kBundleIconFile);
    plist.string("CFBundleIdentifier", config.identifier);
    plist.string("CFBundleInfoDictionaryVersion", "6.0");
    plist.string("CFBundleName", config.product_name);
    plist.string("CFBundlePackageType", "APPL");
    plist.string("CFBundleShortVersionString", config.version);
    plist.string("CFBundleVersion", numeric_version);
    if (config.bundle.category) plist.string("LSApplicationCategoryType", *config.bundle.category);
    plist.string("LSMinimumSystemVersion", kMinimumSystemVersion);
    plist.string(
        "NSCameraUsageDescription",
        config.product_name + " lets the pages you open use the camera when you allow it.");
    plist.boolean("NSHighResolutionCapable", true);
    if (config.bundle.copyright) plist.string("NSHumanReadableCopyright", *config.bundle.copyright);
    plist.string(
        "NSMicrophoneUsageDescription",
        config.product_name + " lets the pages you open use the microphone when you allow it.");
    plist.string("NSPrincipalClass", "NSApplication");
    plist.boolean("NSSupportsAutomaticGraphicsSwitching", true);
    return std::move(plist).finish();
}

}  // namespace tallowick::shell::cocoa
