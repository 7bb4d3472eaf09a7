// The bundle's Info.plist, read back with Python's plistlib (the reader macOS's own format
// is checked against), key by key against the configuration record it was written from.
#include "info_plist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "build_paths.h"
#include "temp_paths.h"

namespace tallowick::shell::cocoa {
namespace {

// The property list as plistlib reads it, as JSON; a parse error fails the test.
nlohmann::json read_back(const std::string& xml, const std::string& name) {
    const std::string path = test_support::temp_path(name + ".plist");
    {
        std::ofstream out(path, std::ios::binary);
        out << xml;
    }
    const std::string command =
        std::string("python3 ") + tallowick::build_paths::read_plist + " " + path;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string text;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe.get())) {
        text.append(buffer, got);
    }
    const int status = pclose(pipe.release());
    EXPECT_EQ(status, 0) << "plistlib refused:\n" << xml;
    return nlohmann::json::parse(text, nullptr, false);
}

void expect_keys_of(const nlohmann::json& plist, const ProductConfig& config,
                    const std::string& numeric_version) {
    ASSERT_TRUE(plist.is_object()) << plist.dump();
    EXPECT_EQ(plist["CFBundleIdentifier"], config.identifier);
    EXPECT_EQ(plist["CFBundleName"], config.product_name);
    EXPECT_EQ(plist["CFBundleDisplayName"], config.product_name);
    EXPECT_EQ(plist["CFBundleExecutable"], std::string(config.package.executable_name));
    EXPECT_EQ(plist["CFBundleShortVersionString"], config.version);
    EXPECT_EQ(plist["CFBundleVersion"], numeric_version);
    EXPECT_EQ(plist["CFBundlePackageType"], "APPL");
    EXPECT_EQ(plist["CFBundleIconFile"], "icon.icns");
    EXPECT_EQ(plist["LSMinimumSystemVersion"], "11.0");
    EXPECT_EQ(plist["NSHighResolutionCapable"], true);
    EXPECT_EQ(plist["NSPrincipalClass"], "NSApplication");
    // Without these two the system ends the process when a page first asks for the device.
    for (const char* key : {"NSCameraUsageDescription", "NSMicrophoneUsageDescription"}) {
        ASSERT_TRUE(plist[key].is_string()) << key;
        EXPECT_NE(plist[key].get<std::string>().find(config.product_name), std::string::npos);
    }
}

TEST(InfoPlist, ShippedRecordGivesEveryKeyItsValue) {
    const auto config = build_product_config();
    ASSERT_TRUE(config.has_value());
    const nlohmann::json plist = read_back(info_plist_xml(*config), "shipped");
    expect_keys_of(plist, *config, "0.1.0");
    // The shipped record has no copyright and no category: no keys for them.
    EXPECT_FALSE(plist.contains("NSHumanReadableCopyright"));
    EXPECT_FALSE(plist.contains("LSApplicationCategoryType"));
}

TEST(InfoPlist, TextsWithMarkupCharactersAndPreReleaseVersionsSurvive) {
    ConfigTexts texts;
    texts.product_name = "Tallowick & <Co> \"Beta\" 'x' \xC3\xA9";
    texts.version = "1.20.3-beta.1+build.7";
    texts.identifier = "com.example.odd-name";
    auto config = build_product_config_from(texts);
    ASSERT_TRUE(config.has_value()) << config.error().message;
    config->bundle.copyright = "\xC2\xA9 2026 A & B <c>";
    config->bundle.category = "public.app-category.finance";
    const nlohmann::json plist = read_back(info_plist_xml(*config), "odd");
    // The system compares CFBundleVersion as numbers only.
    expect_keys_of(plist, *config, "1.20.3");
    EXPECT_EQ(plist["NSHumanReadableCopyright"], *config->bundle.copyright);
    EXPECT_EQ(plist["LSApplicationCategoryType"], "public.app-category.finance");
}

TEST(InfoPlist, XmlEscapingCoversEveryMarkupCharacter) {
    EXPECT_EQ(xml_escaped("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_EQ(xml_escaped(""), "");
    EXPECT_EQ(xml_escaped("&amp;"), "&amp;amp;");  // never taken as a reference already
}

}  // namespace
}  // namespace tallowick::shell::cocoa
