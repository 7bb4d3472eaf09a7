#pragma once
// The languages pages see (navigator.language, navigator.languages, Accept-Language): the
// user's locale names, as the platform reports them, turned into BCP 47 language tags.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::shell {

// What pages are given when the platform names no language (only "C" or "POSIX", or
// nothing usable at all).
inline constexpr std::string_view kFallbackLanguageTag = "en-US";

// One POSIX locale name, language[_territory][.codeset][@modifier], as a BCP 47 tag
// (https://www.rfc-editor.org/rfc/rfc5646#section-2.1):
//   "de_DE.UTF-8" -> "de-DE", "pt_BR" -> "pt-BR", "zh_TW.Big5" -> "zh-TW", "en" -> "en",
//   "es_419" -> "es-419".
// - The language is 2 or 3 ASCII letters (lower-cased), the territory 2 ASCII letters
//   (upper-cased) or 3 digits.
// - The codeset is dropped. A modifier that names a script becomes the script subtag
//   ("sr_RS@latin" -> "sr-Latn-RS", "uz_UZ@cyrillic" -> "uz-Cyrl-UZ"); any other
//   modifier is dropped ("ca_ES@valencia" -> "ca-ES", "de_DE@euro" -> "de-DE").
// - "C" and "POSIX" (with any codeset or modifier) name no language: nullopt.
// - So does anything that is not such a name (empty, non-ASCII, a path, a part of the
//   wrong length or with other characters, more than 64 bytes): it is dropped, never
//   passed on in part.
[[nodiscard]] std::optional<std::string> language_tag_from_locale_name(std::string_view name);

// The platform's locale names, most preferred first (GLib's g_get_language_names() gives
// each locale with its less specific variants after it: "de_DE.UTF-8", "de_DE",
// "de.UTF-8", "de", "C"), as the list of languages pages are given:
// 1. each name converted by language_tag_from_locale_name, in order; names that give no
//    tag are left out, and a tag already listed is not listed again;
// 2. as browsers build Accept-Language, a tag with a territory or script is followed by
//    its bare language ("de-DE" -> "de-DE", "de"): where the run of tags of one language
//    ends, its bare language is added unless it is already listed;
// 3. if nothing is left, the list is just kFallbackLanguageTag.
// Never empty; every entry is a valid BCP 47 tag.
[[nodiscard]] std::vector<std::string> preferred_language_tags(
    std::span<const std::string_view> locale_names);

}  // namespace tallowick::shell
