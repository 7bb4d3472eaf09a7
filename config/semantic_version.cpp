#include "semantic_version.h"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>

namespace tallowick {
namespace {

using Result = std::expected<SemanticVersion, SemanticVersionError>;

[[nodiscard]] bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] bool is_identifier_character(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

[[nodiscard]] bool all_digits(std::string_view text) {
    for (char c : text) {
        if (!is_digit(c)) return false;
    }
    return true;
}

[[nodiscard]] SemanticVersionError error(std::string message) { return {std::move(message)}; }

[[nodiscard]] std::string in_quotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// <numeric identifier> ::= "0" | <positive digit> | <positive digit> <digits>,
// read into 64 bits. `what` names the part for the error text.
[[nodiscard]] std::expected<std::uint64_t, SemanticVersionError> parse_numeric_identifier(
    std::string_view text, std::string_view what) {
    if (text.empty()) return std::unexpected(error("the " + std::string(what) + " is empty"));
    if (!all_digits(text)) {
        return std::unexpected(
            error("the " + std::string(what) + " " + in_quotes(text) + " is not a number"));
    }
    if (text.size() > 1 && text.front() == '0') {
        return std::unexpected(
            error("the " + std::string(what) + " " + in_quotes(text) + " has a leading zero"));
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) {
        return std::unexpected(
            error("the " + std::string(what) + " " + in_quotes(text) + " does not fit in 64 bits"));
    }
    return value;
}

enum class IdentifierRules : std::uint8_t { pre_release, build };

// <dot-separated pre-release identifiers> and <dot-separated build identifiers>: one or
// more non-empty identifiers of [0-9A-Za-z-]; a pre-release identifier made only of
// digits is a numeric identifier and so has no leading zero.
[[nodiscard]] std::expected<void, SemanticVersionError> check_identifiers(std::string_view text,
                                                                          IdentifierRules rules) {
    const std::string_view part =
        rules == IdentifierRules::pre_release ? "pre-release part" : "build metadata";
    if (text.empty()) return std::unexpected(error("the " + std::string(part) + " is empty"));
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view identifier = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (identifier.empty()) {
            return std::unexpected(error("the " + std::string(part) + " " + in_quotes(text) +
                                         " has an empty identifier"));
        }
        for (char c : identifier) {
            if (!is_identifier_character(c)) {
                return std::unexpected(
                    error("the " + std::string(part) + " identifier " + in_quotes(identifier) +
                          " has a character other than 0-9, A-Z, a-z and \"-\""));
            }
        }
        if (rules == IdentifierRules::pre_release && identifier.size() > 1 &&
            identifier.front() == '0' && all_digits(identifier)) {
            return std::unexpected(error("the numeric pre-release identifier " +
                                         in_quotes(identifier) + " has a leading zero"));
        }
        if (dot == std::string_view::npos) return {};
        start = dot + 1;
    }
}

}  // namespace

// https://semver.org/spec/v2.0.0.html#backusnaur-form-grammar-for-valid-semver-versions
// <valid semver> ::= <version core> | <version core> "-" <pre-release>
//                  | <version core> "+" <build> | <version core> "-" <pre-release> "+" <build>
Result SemanticVersion::parse(std::string_view text) {
    if (text.empty()) return std::unexpected(error("the version is empty"));

    // 1. Neither the core nor the pre-release part may contain "+", so the first "+"
    //    starts the build metadata.
    std::string_view rest = text;
    std::string_view build;
    bool has_build = false;
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        build = rest.substr(plus + 1);
        rest = rest.substr(0, plus);
        has_build = true;
    }

    // 2. The core contains no "-", so the first "-" starts the pre-release part.
    std::string_view pre_release;
    bool has_pre_release = false;
    if (const std::size_t minus = rest.find('-'); minus != std::string_view::npos) {
        pre_release = rest.substr(minus + 1);
        rest = rest.substr(0, minus);
        has_pre_release = true;
    }

    // 3. <version core> ::= <major> "." <minor> "." <patch>
    const std::size_t first_dot = rest.find('.');
    const std::size_t second_dot =
        first_dot == std::string_view::npos ? first_dot : rest.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos ||
        rest.find('.', second_dot + 1) != std::string_view::npos) {
        return std::unexpected(error(in_quotes(rest) + " is not of the form MAJOR.MINOR.PATCH"));
    }

    SemanticVersion version;
    const auto major = parse_numeric_identifier(rest.substr(0, first_dot), "major version");
    if (!major) return std::unexpected(major.error());
    const auto minor = parse_numeric_identifier(
        rest.substr(first_dot + 1, second_dot - first_dot - 1), "minor version");
    if (!minor) return std::unexpected(minor.error());
    const auto patch = parse_numeric_identifier(rest.substr(second_dot + 1), "patch version");
    if (!patch) return std::unexpected(patch.error());
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;

    // 4. The optional parts, each present only when its separator was.
    if (has_pre_release) {
        if (auto checked = check_identifiers(pre_release, IdentifierRules::pre_release); !checked) {
            return std::unexpected(checked.error());
        }
        version.pre_release = pre_release;
    }
    if (has_build) {
        if (auto checked = check_identifiers(build, IdentifierRules::build); !checked) {
            return std::unexpected(checked.error());
        }
        version.build = build;
    }
    return version;
}

std::string to_string(const SemanticVersion& version) {
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    if (!version.pre_release.empty()) text += "-" + version.pre_release;
    if (!version.build.empty()) text += "+" + version.build;
    return text;
}

}  // namespace tallowick
