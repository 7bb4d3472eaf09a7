// Unicode properties for \p{...} and \P{...} in "v" flag regular expressions: the names
// ECMAScript allows, matched exactly, resolved through ICU.

#include "regexp_properties.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <string_view>

namespace tallowick::url::pattern {
namespace {

// https://tc39.es/ecma262/#table-binary-unicode-properties: the binary properties a
// lone \p{...} may name, each with its aliases. Names are exact (no loose matching).
// clang-format off
constexpr std::string_view binary_property_names[] = {
    "ASCII",
    "ASCII_Hex_Digit", "AHex",
    "Alphabetic", "Alpha",
    "Any",
    "Assigned",
    "Bidi_Control", "Bidi_C",
    "Bidi_Mirrored", "Bidi_M",
    "Case_Ignorable", "CI",
    "Cased",
    "Changes_When_Casefolded", "CWCF",
    "Changes_When_Casemapped", "CWCM",
    "Changes_When_Lowercased", "CWL",
    "Changes_When_NFKC_Casefolded", "CWKCF",
    "Changes_When_Titlecased", "CWT",
    "Changes_When_Uppercased", "CWU",
    "Dash",
    "Default_Ignorable_Code_Point", "DI",
    "Deprecated", "Dep",
    "Diacritic", "Dia",
    "Emoji",
    "Emoji_Component", "EComp",
    "Emoji_Modifier", "EMod",
    "Emoji_Modifier_Base", "EBase",
    "Emoji_Presentation", "EPres",
    "Extended_Pictographic", "ExtPict",
    "Extender", "Ext",
    "Grapheme_Base", "Gr_Base",
    "Grapheme_Extend", "Gr_Ext",
    "Hex_Digit", "Hex",
    "IDS_Binary_Operator", "IDSB",
    "IDS_Trinary_Operator", "IDST",
    "ID_Continue", "IDC",
    "ID_Start", "IDS",
    "Ideographic", "Ideo",
    "Join_Control", "Join_C",
    "Logical_Order_Exception", "LOE",
    "Lowercase", "Lower",
    "Math",
    "Noncharacter_Code_Point", "NChar",
    "Pattern_Syntax", "Pat_Syn",
    "Pattern_White_Space", "Pat_WS",
    "Quotation_Mark", "QMark",
    "Radical",
    "Regional_Indicator", "RI",
    "Sentence_Terminal", "STerm",
    "Soft_Dotted", "SD",
    "Terminal_Punctuation", "Term",
    "Unified_Ideograph", "UIdeo",
    "Uppercase", "Upper",
    "Variation_Selector", "VS",
    "White_Space", "space",
    "XID_Continue", "XIDC",
    "XID_Start", "XIDS",
};
// clang-format on

// https://tc39.es/ecma262/#table-binary-unicode-properties-of-strings ("v" flag only):
// sets of strings, which a negated class or \P{...} cannot hold.
constexpr std::string_view string_property_names[] = {
    "Basic_Emoji",
    "Emoji_Keycap_Sequence",
    "RGI_Emoji_Modifier_Sequence",
    "RGI_Emoji_Flag_Sequence",
    "RGI_Emoji_Tag_Sequence",
    "RGI_Emoji_ZWJ_Sequence",
    "RGI_Emoji",
};

// The value of `property` that `text` names exactly (one of the value's aliases, in
// its own case and spelling), or nothing. ICU's own lookup matches loosely ("lu",
// "latin"), which ECMAScript does not allow.
std::optional<std::int32_t> exact_property_value(UProperty property, const std::string& text) {
    const std::int32_t value = u_getPropertyValueEnum(property, text.c_str());
    if (value == UCHAR_INVALID_CODE) return std::nullopt;
    for (int choice = 0; choice < 8; ++choice) {
        const char* alias =
            u_getPropertyValueName(property, value, static_cast<UPropertyNameChoice>(choice));
        if (alias != nullptr && text == alias) return value;
    }
    return std::nullopt;
}

// Whether a Script value is one of Unicode's. ICU also knows ISO 15924 codes that
// Unicode does not list as values ("Blis", "Hans", "Jpan", ...): each is named only by
// its code and given to no character.
bool is_unicode_script(std::int32_t value) {
    const char* short_name = u_getPropertyValueName(UCHAR_SCRIPT, value, U_SHORT_PROPERTY_NAME);
    const char* long_name = u_getPropertyValueName(UCHAR_SCRIPT, value, U_LONG_PROPERTY_NAME);
    if (short_name != nullptr && long_name != nullptr && std::string_view(short_name) != long_name)
        return true;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet characters;
    characters.applyIntPropertyValue(UCHAR_SCRIPT, value, status);
    return U_SUCCESS(status) && !characters.isEmpty();
}

}  // namespace

// https://tc39.es/ecma262/#sec-static-semantics-unicodematchproperty and
// #sec-static-semantics-unicodematchpropertyvalue.
bool resolve_unicode_property(const std::string& name, const std::optional<std::string>& value,
                              icu::UnicodeSet& set, bool& of_strings) {
    of_strings = false;
    UErrorCode status = U_ZERO_ERROR;
    if (value) {
        if (name == "General_Category" || name == "gc") {
            const auto category = exact_property_value(UCHAR_GENERAL_CATEGORY_MASK, *value);
            if (!category) return false;
            set.applyIntPropertyValue(UCHAR_GENERAL_CATEGORY_MASK, *category, status);
            return U_SUCCESS(status);
        }
        const bool script = name == "Script" || name == "sc";
        if (!script && name != "Script_Extensions" && name != "scx") return false;
        const auto code = exact_property_value(UCHAR_SCRIPT, *value);
        if (!code || !is_unicode_script(*code)) return false;
        set.applyIntPropertyValue(script ? UCHAR_SCRIPT : UCHAR_SCRIPT_EXTENSIONS, *code, status);
        return U_SUCCESS(status);
    }
    // A lone name: a General_Category value, a binary property or a property of strings.
    if (const auto category = exact_property_value(UCHAR_GENERAL_CATEGORY_MASK, name)) {
        set.applyIntPropertyValue(UCHAR_GENERAL_CATEGORY_MASK, *category, status);
        return U_SUCCESS(status);
    }
    const bool binary =
        std::ranges::find(binary_property_names, name) != std::ranges::end(binary_property_names);
    of_strings =
        std::ranges::find(string_property_names, name) != std::ranges::end(string_property_names);
    if (!binary && !of_strings) return false;
    set.applyPropertyAlias(icu::UnicodeString::fromUTF8(name), icu::UnicodeString(), status);
    return U_SUCCESS(status);
}

}  // namespace tallowick::url::pattern
