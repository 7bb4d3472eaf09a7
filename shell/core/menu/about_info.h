#pragma once
// What the About panel shows, and which of it a port hands to the platform's panel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallowick::shell {

// A picture for the About panel: `width` x `height` pixels, 8-bit RGBA, rows top down.
struct AboutIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    friend bool operator==(const AboutIcon&, const AboutIcon&) = default;
};

// The values for the About panel; an absent field supplies nothing to the panel.
struct AboutInfo {
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::optional<std::string> short_version;
    std::optional<std::vector<std::string>> authors;
    std::optional<std::string> copyright;
    std::optional<std::string> credits;
    std::optional<AboutIcon> icon;
    std::optional<std::string> comments;
    std::optional<std::string> license;
    std::optional<std::string> website;
    std::optional<std::string> website_label;
    friend bool operator==(const AboutInfo&, const AboutInfo&) = default;
};

// The options the standard About panel accepts from the application.
enum class AboutPanelOption : std::uint8_t {
    name,
    version,
    short_version,
    copyright,
    icon,
    credits,
};

// The options to open the panel with, one per present field, in the order name, version,
// short version, copyright, icon, credits. Nothing (as opposed to an empty list) when the
// About item carries no AboutInfo: the port then opens the panel with no options at all.
// Authors, comments, licence and website are never passed: the panel has no place for them.
[[nodiscard]] std::optional<std::vector<AboutPanelOption>> about_panel_options(
    const std::optional<AboutInfo>& info);

}  // namespace tallowick::shell
