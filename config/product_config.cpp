#include "product_config.h"

#include <utility>

namespace tallowick {
namespace {

[[nodiscard]] std::string in_quotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

[[nodiscard]] std::expected<url::Url, ConfigError> parse_address(std::string_view text,
                                                                 std::string_view what) {
    auto parsed = url::parse(text);
    if (!parsed) {
        return std::unexpected(ConfigError{"cannot parse the " + std::string(what) + " " +
                                           in_quotes(text) +
                                           " as a URL: " + parsed.error().message});
    }
    return std::move(*parsed);
}

}  // namespace

std::expected<ProductConfig, ConfigError> build_product_config_from(const ConfigTexts& texts) {
    // 1. Identity.
    std::string product_name(texts.product_name);
    std::string version(texts.version);
    std::string identifier(texts.identifier);

    // 2. The front-end address.
    auto front_end_address = parse_address(texts.front_end_address, "front-end address");
    if (!front_end_address) return std::unexpected(std::move(front_end_address.error()));

    // 3. Packaging: the icon list, everything else empty.
    BundleSettings bundle;
    bundle.icons.assign(kBundleIcons.begin(), kBundleIcons.end());

    // 4. Package information.
    auto package_version = SemanticVersion::parse(version);
    if (!package_version) {
        return std::unexpected(
            ConfigError{"cannot parse the version " + in_quotes(version) +
                        " as a semantic version: " + package_version.error().message});
    }
    AppPackage package{.name = product_name, .version = std::move(*package_version)};

    // 5. What pages may ask of the shell.
    auto access_rules = texts.capabilities
                            ? build_access_rules(*front_end_address, *texts.capabilities)
                            : make_access_rules(*front_end_address);
    if (!access_rules) {
        return std::unexpected(
            ConfigError{"cannot build the access rules: " + access_rules.error().message});
    }

    // 6. Nothing to serve, and no windows the shell would make by itself.
    return ProductConfig{
        .product_name = std::move(product_name),
        .version = std::move(version),
        .identifier = std::move(identifier),
        .package = std::move(package),
        .front_end_address = std::move(*front_end_address),
        .windows = {},
        .bundle = std::move(bundle),
        .assets = AssetTable{},
        .access_rules = std::move(*access_rules),
    };
}

std::expected<ProductConfig, ConfigError> build_product_config() {
    return build_product_config_from(ConfigTexts{});
}

}  // namespace tallowick
