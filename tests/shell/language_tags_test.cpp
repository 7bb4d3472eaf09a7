#include "language_tags.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::shell {
namespace {

// The shapes of BCP 47 tag this conversion may give: language, optional script, optional
// region (RFC 5646, section 2.1), each in its conventional case.
bool is_valid_tag(const std::string& tag) {
    static const std::regex shape("[a-z]{2,3}(-[A-Z][a-z]{3})?(-([A-Z]{2}|[0-9]{3}))?");
    return std::regex_match(tag, shape);
}

struct TagCase {
    std::string_view name;
    std::string_view locale_name;
    std::optional<std::string_view> expected;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class LanguageTagFromLocaleName : public testing::TestWithParam<TagCase> {};

TEST_P(LanguageTagFromLocaleName, GivesAValidTagOrNone) {
    const TagCase& c = GetParam();
    const std::optional<std::string> tag = language_tag_from_locale_name(c.locale_name);
    EXPECT_EQ(tag, c.expected);
    if (tag) {
        EXPECT_TRUE(is_valid_tag(*tag)) << *tag;
    }
}

const std::string kLongName = "de_DE." + std::string(100, 'U');
const std::string kLongLanguage(70, 'a');

INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageTagFromLocaleName,
    testing::Values(
        // Ordinary names, with and without territory and codeset.
        TagCase{"LanguageTerritoryCodeset", "de_DE.UTF-8", "de-DE"},
        TagCase{"LanguageTerritory", "pt_BR", "pt-BR"}, TagCase{"LanguageOnly", "en", "en"},
        TagCase{"LanguageAndCodeset", "de.UTF-8", "de"},
        TagCase{"OtherCodeset", "zh_TW.Big5", "zh-TW"},
        TagCase{"CodesetSpelledLikeGlibc", "en_GB.utf8", "en-GB"},
        TagCase{"CodesetWithUnderscore", "ja_JP.EUC_JP", "ja-JP"},
        TagCase{"ThreeLetterLanguage", "ast_ES.UTF-8", "ast-ES"},
        TagCase{"NumericRegion", "es_419", "es-419"},
        TagCase{"CaseNormalised", "DE_de.UTF-8", "de-DE"},
        // Modifiers: scripts become a script subtag, the rest are dropped.
        TagCase{"LatinScript", "sr_RS@latin", "sr-Latn-RS"},
        TagCase{"LatinScriptWithCodeset", "sr_RS.UTF-8@latin", "sr-Latn-RS"},
        TagCase{"LatinScriptNoTerritory", "sr@latin", "sr-Latn"},
        TagCase{"CyrillicScript", "sr_RS@cyrillic", "sr-Cyrl-RS"},
        TagCase{"CyrillicUzbek", "uz_UZ@cyrillic", "uz-Cyrl-UZ"},
        TagCase{"DevanagariScript", "ks_IN@devanagari", "ks-Deva-IN"},
        TagCase{"ScriptModifierAnyCase", "be_BY@Latin", "be-Latn-BY"},
        TagCase{"VariantModifierDropped", "ca_ES@valencia", "ca-ES"},
        TagCase{"EuroModifierDropped", "de_DE.UTF-8@euro", "de-DE"},
        TagCase{"OtherModifierDropped", "aa_ER@saaho", "aa-ER"},
        // No language: the POSIX locale under its names.
        TagCase{"C", "C", std::nullopt}, TagCase{"CUtf8", "C.UTF-8", std::nullopt},
        TagCase{"CUtf8Glibc", "C.utf8", std::nullopt}, TagCase{"Posix", "POSIX", std::nullopt},
        TagCase{"PosixWithModifier", "POSIX@euro", std::nullopt},
        // Not a locale name: dropped whole, never passed on in part.
        TagCase{"Empty", "", std::nullopt}, TagCase{"RelativePath", "../x", std::nullopt},
        TagCase{"AbsolutePath", "/usr/share/locale/de", std::nullopt},
        TagCase{"OneLetterLanguage", "d_DE", std::nullopt},
        TagCase{"FourLetterLanguage", "deut_DE", std::nullopt},
        TagCase{"DigitsAsLanguage", "12_DE", std::nullopt},
        TagCase{"OneLetterTerritory", "de_D", std::nullopt},
        TagCase{"ThreeLetterTerritory", "de_DEU", std::nullopt},
        TagCase{"MixedTerritory", "de_1E", std::nullopt},
        TagCase{"EmptyTerritory", "de_", std::nullopt},
        TagCase{"TwoTerritories", "de_DE_AT", std::nullopt},
        TagCase{"HyphenSeparator", "de-DE", std::nullopt},
        TagCase{"EmptyCodeset", "de_DE.", std::nullopt},
        TagCase{"EmptyModifier", "de_DE@", std::nullopt},
        TagCase{"PathInCodeset", "de_DE.UTF-8/../../x", std::nullopt},
        TagCase{"PathInModifier", "de_DE@../x", std::nullopt},
        TagCase{"ModifierBeforeCodeset", "de_DE@euro.UTF-8", std::nullopt},
        TagCase{"TwoModifiers", "sr_RS@latin@euro", std::nullopt},
        TagCase{"Space", "de DE", std::nullopt},
        TagCase{"TrailingNewline", "de_DE\n", std::nullopt},
        TagCase{"EmbeddedNul", std::string_view("de\0DE", 5), std::nullopt},
        TagCase{"NonAsciiLanguage", "\xC3\xBC_\xC3\x9C", std::nullopt},  // "ü_Ü"
        TagCase{"NonAsciiTerritory", "de_\xC3\x96S", std::nullopt},      // "de_ÖS"
        TagCase{"Latin1Byte", "d\xE9", std::nullopt},
        TagCase{"LongCodeset", kLongName, std::nullopt},
        TagCase{"LongLanguage", kLongLanguage, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ListCase {
    std::string_view name;
    std::vector<std::string_view> locale_names;  // as the platform gives them
    std::vector<std::string> expected;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PreferredLanguageTags : public testing::TestWithParam<ListCase> {};

TEST_P(PreferredLanguageTags, ListsEachLanguageOnceInOrder) {
    const ListCase& c = GetParam();
    const std::vector<std::string> tags = preferred_language_tags(c.locale_names);
    EXPECT_EQ(tags, c.expected);
    for (const std::string& tag : tags) EXPECT_TRUE(is_valid_tag(tag)) << tag;
}

// The inputs of the first rows are what GLib's g_get_language_names() gives with only
// LANG (or LANGUAGE) set as the row's name says.
INSTANTIATE_TEST_SUITE_P(
    Lists, PreferredLanguageTags,
    testing::Values(
        ListCase{"GermanGermany", {"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de-DE", "de"}},
        ListCase{"SerbianLatin",
                 {"sr_RS.UTF-8@latin", "sr_RS@latin", "sr.UTF-8@latin", "sr@latin", "sr_RS.UTF-8",
                  "sr_RS", "sr.UTF-8", "sr", "C"},
                 {"sr-Latn-RS", "sr-Latn", "sr-RS", "sr"}},
        ListCase{"CatalanValencia",
                 {"ca_ES.UTF-8@valencia", "ca_ES@valencia", "ca.UTF-8@valencia", "ca@valencia",
                  "ca_ES.UTF-8", "ca_ES", "ca.UTF-8", "ca", "C"},
                 {"ca-ES", "ca"}},
        ListCase{"LanguageVariable", {"fr_FR", "fr", "de", "C"}, {"fr-FR", "fr", "de"}},
        ListCase{"CUtf8", {"C.UTF-8", "C", "C"}, {"en-US"}},
        ListCase{"Posix", {"POSIX", "C"}, {"en-US"}}, ListCase{"Unset", {"C", "C"}, {"en-US"}},
        ListCase{"Garbage", {"../x", "", "C"}, {"en-US"}},
        ListCase{"NonAscii", {"\xC3\xBC_\xC3\x9C", "\xC3\xBC", "C"}, {"en-US"}},
        ListCase{"Empty", {}, {"en-US"}},
        // The C locale is dropped wherever it stands when a language is named.
        ListCase{"CFirst", {"C", "de_DE"}, {"de-DE", "de"}},
        // A bare language is added where the run of its language ends, unless listed.
        ListCase{
            "BareLanguageAdded", {"de_DE.UTF-8", "fr_FR.UTF-8"}, {"de-DE", "de", "fr-FR", "fr"}},
        ListCase{"BareLanguageAfterScript", {"sr@latin"}, {"sr-Latn", "sr"}},
        ListCase{"BareLanguageAtEndOfRun",
                 {"de_DE", "de_AT", "en_US"},
                 {"de-DE", "de-AT", "de", "en-US", "en"}},
        ListCase{"BareLanguageListedOnce",
                 {"de_DE", "fr_FR", "de_AT", "de"},
                 {"de-DE", "de", "fr-FR", "fr", "de-AT"}},
        ListCase{"DuplicatesAfterConversion",
                 {"de_DE.UTF-8@euro", "de_DE.ISO-8859-1", "de_DE"},
                 {"de-DE", "de"}},
        ListCase{"GarbageBetweenLanguages",
                 {"de_DE", "de_DE.UTF-8/../x", "../x", "fr"},
                 {"de-DE", "de", "fr"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever bytes the platform reports, every tag given is valid: random names made of
// the characters locale names use, and some they should not.
TEST(PreferredLanguageTagsOfArbitraryInput, AreAlwaysValid) {
    constexpr std::string_view kAlphabet = "aZdEeR_@.-/0915 C\xC3\xBC\xFF";
    std::mt19937 random(20240601);
    std::uniform_int_distribution<std::size_t> length(0, 12);
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string name;
        for (std::size_t i = length(random); i > 0; --i) name += kAlphabet[pick(random)];
        const std::string_view names[] = {name};
        const std::vector<std::string> tags = preferred_language_tags(names);
        ASSERT_FALSE(tags.empty()) << name;
        for (const std::string& tag : tags)
            ASSERT_TRUE(is_valid_tag(tag)) << tag << " from " << name;
    }
}

}  // namespace
}  // namespace tallowick::shell
