#pragma once
// How menu labels and titles are made: the name-bearing labels ("About Tallowick") and
// the ampersand rule every label passes through.

#include <expected>
#include <string>
#include <string_view>

#include "menu_error.h"

namespace tallowick::shell {

// `text` without leading and trailing characters of the Unicode White_Space property.
// Fails when `text` is not valid UTF-8.
[[nodiscard]] std::expected<std::string_view, MenuError> trim_unicode_white_space(
    std::string_view text);

// Each "&&" becomes one "&" and every other "&" is dropped: other systems read a single
// ampersand as a keyboard-mnemonic marker, which this menu does not use.
[[nodiscard]] std::string remove_ampersands(std::string_view text);

// `word`, one space and the running application's name, trimmed of Unicode white space:
// "About Tallowick", or just "About" when the name is empty. Fails when the name is not
// valid UTF-8.
[[nodiscard]] std::expected<std::string, MenuError> name_bearing_label(
    std::string_view word, std::string_view application_name);

}  // namespace tallowick::shell
