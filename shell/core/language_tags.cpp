#include "language_tags.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

namespace tallowick::shell {
namespace {

// Longer than any locale name in use ("ca_ES.ISO-8859-15@valencia" has 26 bytes).
constexpr std::size_t kMaxLocaleNameLength = 64;

// ASCII only, whatever the process's locale: a byte outside ASCII is never a letter here.
constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char to_ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char to_ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool all_of(std::string_view text, bool (*accept)(char)) {
    return std::ranges::all_of(text, accept);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](char x, char y) { return to_ascii_lower(x) == to_ascii_lower(y); });
}

// Codesets look like "UTF-8", "utf8", "ISO-8859-15", "Big5", "eucJP".
bool is_codeset(std::string_view text) {
    return !text.empty() && all_of(text, [](char c) {
        return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_';
    });
}

// Modifiers look like "euro", "latin", "valencia".
bool is_modifier(std::string_view text) {
    return !text.empty() &&
           all_of(text, [](char c) { return is_ascii_letter(c) || is_ascii_digit(c); });
}

// The locale modifiers that select a script (those glibc's locales use), with their
// ISO 15924 codes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kScriptModifiers{{
    {"latin", "Latn"},
    {"cyrillic", "Cyrl"},
    {"devanagari", "Deva"},
}};

std::string_view script_for_modifier(std::string_view modifier) {
    for (const auto& [name, script] : kScriptModifiers) {
        if (equals_ignoring_ascii_case(modifier, name)) return script;
    }
    return {};
}

// BCP 47 language subtag as locales use it: 2 or 3 letters (ISO 639).
bool is_language(std::string_view text) {
    return (text.size() == 2 || text.size() == 3) && all_of(text, is_ascii_letter);
}

// BCP 47 region subtag: 2 letters (ISO 3166-1) or 3 digits (UN M.49).
bool is_region(std::string_view text) {
    return (text.size() == 2 && all_of(text, is_ascii_letter)) ||
           (text.size() == 3 && all_of(text, is_ascii_digit));
}

std::string_view language_of(std::string_view tag) { return tag.substr(0, tag.find('-')); }

}  // namespace

std::optional<std::string> language_tag_from_locale_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxLocaleNameLength) return std::nullopt;

    // language[_territory][.codeset][@modifier]
    std::string_view modifier;
    if (const auto at = name.find('@'); at != std::string_view::npos) {
        modifier = name.substr(at + 1);
        name = name.substr(0, at);
        if (!is_modifier(modifier)) return std::nullopt;
    }
    if (const auto dot = name.find('.'); dot != std::string_view::npos) {
        if (!is_codeset(name.substr(dot + 1))) return std::nullopt;
        name = name.substr(0, dot);
    }
    if (name == "C" || name == "POSIX") return std::nullopt;

    std::string_view language = name;
    std::string_view territory;
    if (const auto underscore = name.find('_'); underscore != std::string_view::npos) {
        language = name.substr(0, underscore);
        territory = name.substr(underscore + 1);
        if (!is_region(territory)) return std::nullopt;
    }
    if (!is_language(language)) return std::nullopt;

    // language["-" script]["-" region], each subtag in its conventional case.
    std::string tag;
    std::ranges::transform(language, std::back_inserter(tag), to_ascii_lower);
    if (const std::string_view script = script_for_modifier(modifier); !script.empty()) {
        tag += '-';
        tag += script;
    }
    if (!territory.empty()) {
        tag += '-';
        std::ranges::transform(territory, std::back_inserter(tag), to_ascii_upper);
    }
    return tag;
}

std::vector<std::string> preferred_language_tags(std::span<const std::string_view> locale_names) {
    std::vector<std::string> tags;
    const auto listed = [&](std::string_view tag) {
        return std::ranges::find(tags, tag) != tags.end();
    };

    // The language of the current run of tags; its bare form is added where the run ends.
    std::string run_language;
    const auto end_run = [&] {
        if (!run_language.empty() && !listed(run_language)) tags.push_back(run_language);
    };

    for (const std::string_view name : locale_names) {
        std::optional<std::string> tag = language_tag_from_locale_name(name);
        if (!tag) continue;
        if (const std::string_view language = language_of(*tag); language != run_language) {
            end_run();
            run_language = language;
        }
        if (!listed(*tag)) tags.push_back(std::move(*tag));
    }
    end_run();

    if (tags.empty()) tags.emplace_back(kFallbackLanguageTag);
    return tags;
}

}  // namespace tallowick::shell
