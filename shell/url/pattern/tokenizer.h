#pragma once
// https://urlpattern.spec.whatwg.org/#tokenizing

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "url.h"

namespace tallowick::url::pattern {

// https://urlpattern.spec.whatwg.org/#token-type
enum class TokenType : std::uint8_t {
    open,
    close,
    regexp,
    name,
    character,  // "char"
    escaped_char,
    other_modifier,
    asterisk,
    end,
    invalid_char,
};

// https://urlpattern.spec.whatwg.org/#token
struct Token {
    TokenType type = TokenType::invalid_char;
    std::size_t index = 0;  // byte offset of the token's first code point in the input
    std::string value;
};

using TokenList = std::vector<Token>;

// https://urlpattern.spec.whatwg.org/#tokenize-policy
enum class TokenizePolicy : std::uint8_t { strict, lenient };

// https://urlpattern.spec.whatwg.org/#tokenize
[[nodiscard]] std::expected<TokenList, ParseError> tokenize(std::string_view input,
                                                            TokenizePolicy policy);

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
[[nodiscard]] bool is_valid_name_code_point(char32_t code_point, bool first);

}  // namespace tallowick::url::pattern
