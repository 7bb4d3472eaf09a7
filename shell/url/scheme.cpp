// Special schemes and their default ports: https://url.spec.whatwg.org/#special-scheme

#include "url.h"

namespace tallowick::url {

namespace {

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> default_port;
};

constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

const SpecialScheme* find_special(std::string_view scheme) {
    // The special schemes differ in length or first letter but for "http"/"https" and
    // "ws"/"wss" (same first letter, different lengths) and "ftp"/"file" (different
    // lengths), so one candidate is left to compare.
    if (scheme.size() < 2 || scheme.size() > 5) return nullptr;
    for (const auto& special : kSpecialSchemes)
        if (special.name.size() == scheme.size() && special.name[0] == scheme[0])
            return special.name == scheme ? &special : nullptr;
    return nullptr;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) { return find_special(scheme) != nullptr; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    const SpecialScheme* special = find_special(scheme);
    return special != nullptr ? special->default_port : std::nullopt;
}

}  // namespace tallowick::url
