#pragma once
// The built-in configuration record that tells the shell who the application is and how
// the shell itself behaves. It is built once at start-up from constants fixed when the
// program was built, then moved into the shell, which only reads it.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access_rules.h"
#include "app_package.h"
#include "asset_table.h"
#include "build_settings.h"
#include "bundle_settings.h"
#include "trading_origin.h"
#include "url.h"

namespace tallowick {

// A window the shell would create by itself at launch. The program declares none: its
// one window is made in code by the start-up hook.
struct WindowDescription {
    std::string label;
    std::string title;
    std::string address;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct ProductConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    AppPackage package;
    url::Url front_end_address;
    std::vector<WindowDescription> windows;
    BundleSettings bundle;
    AssetTable assets;  // what the built-in content scheme serves
    AccessRules access_rules;
};

// Why the record could not be built: names the value that failed to parse and gives the
// parser's own error text.
struct ConfigError {
    std::string message;
};

// The texts the record is built from. The defaults are the shipped build's constants;
// tests pass others to see a failure.
struct ConfigTexts {
    std::string_view product_name = kProductName;
    std::string_view version = kVersionText;
    std::string_view identifier = kIdentifier;
    std::string_view front_end_address = TradingOriginWithSlash;
    // The capabilities the access rules are built from; nullopt: the shipped one
    // (main_window_capability()).
    std::optional<std::vector<Capability>> capabilities = std::nullopt;
};

// Builds the record from `texts`. Fails when the front-end address does not parse as a
// URL, the version does not parse as a semantic version, or the capabilities do not
// resolve against the permission catalogue.
[[nodiscard]] std::expected<ProductConfig, ConfigError> build_product_config_from(
    const ConfigTexts& texts);

// Builds the shipped record.
[[nodiscard]] std::expected<ProductConfig, ConfigError> build_product_config();

}  // namespace tallowick
