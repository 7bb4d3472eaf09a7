#pragma once
// Semantic Versioning 2.0.0 (https://semver.org/spec/v2.0.0.html): parsing and printing.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tallowick {

struct SemanticVersionError {
    std::string message;  // for people: what is wrong and where
};

// A version "MAJOR.MINOR.PATCH[-PRE_RELEASE][+BUILD]". `pre_release` and `build` hold the
// dot-separated identifiers without their leading "-" / "+"; empty means absent (the
// grammar allows neither an empty pre-release nor empty build metadata).
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build;

    // Parses the whole text with the grammar of semver.org: numeric parts without
    // leading zeros that fit in 64 bits, identifiers of [0-9A-Za-z-] that are never
    // empty, numeric pre-release identifiers without leading zeros; nothing around it.
    [[nodiscard]] static std::expected<SemanticVersion, SemanticVersionError> parse(
        std::string_view text);

    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// The canonical text form; SemanticVersion::parse(to_string(v)) == v.
[[nodiscard]] std::string to_string(const SemanticVersion& version);

}  // namespace tallowick
