#include "tokenizer.h"

#include <unicode/uchar.h>

#include "utf8.h"

namespace tallowick::url::pattern {
namespace {

// The tokenizer works on code point indexes, as the standard does; tokens carry
// byte offsets so that callers can cut substrings out of the UTF-8 input directly.
class Tokenizer {
public:
    Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {
        std::size_t i = 0;
        while (i < input.size()) {
            offsets_.push_back(i);
            code_points_.push_back(utf8::decode_next(input, i));
        }
        offsets_.push_back(input.size());
    }

    std::expected<TokenList, ParseError> run();

private:
    std::size_t length() const { return code_points_.size(); }

    // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
    void get_the_next_code_point() {
        code_point_ = code_points_[next_index_];
        ++next_index_;
    }

    // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
    void seek_and_get_the_next_code_point(std::size_t index) {
        next_index_ = index;
        get_the_next_code_point();
    }

    // https://urlpattern.spec.whatwg.org/#add-a-token
    void add_a_token(TokenType type, std::size_t next_position, std::size_t value_position,
                     std::size_t value_length) {
        Token token;
        token.type = type;
        token.index = offsets_[index_];
        token.value.assign(
            input_.substr(offsets_[value_position],
                          offsets_[value_position + value_length] - offsets_[value_position]));
        token_list_.push_back(std::move(token));
        index_ = next_position;
    }

    // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
    void add_a_token_with_default_length(TokenType type, std::size_t next_position,
                                         std::size_t value_position) {
        add_a_token(type, next_position, value_position, next_position - value_position);
    }

    // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
    void add_a_token_with_default_position_and_length(TokenType type) {
        add_a_token_with_default_length(type, next_index_, index_);
    }

    // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
    // Returns false when the strict policy turns the error into a failure.
    bool process_a_tokenizing_error(std::size_t next_position, std::size_t value_position,
                                    const char* what) {
        if (policy_ == TokenizePolicy::strict) {
            error_ = ParseError{std::string("invalid pattern: ") + what};
            return false;
        }
        add_a_token_with_default_length(TokenType::invalid_char, next_position, value_position);
        return true;
    }

    std::string_view input_;
    TokenizePolicy policy_;
    std::vector<char32_t> code_points_;
    std::vector<std::size_t> offsets_;
    TokenList token_list_;
    std::size_t index_ = 0;
    std::size_t next_index_ = 0;
    char32_t code_point_ = 0;
    ParseError error_;
};

bool is_ascii_code_point(char32_t c) { return c <= 0x7F; }

std::expected<TokenList, ParseError> Tokenizer::run() {
    // 4. While tokenizer's index is less than input's code point length:
    while (index_ < length()) {
        // 4.1. Seek and get the next code point.
        seek_and_get_the_next_code_point(index_);
        // 4.2. "*": asterisk.
        if (code_point_ == U'*') {
            add_a_token_with_default_position_and_length(TokenType::asterisk);
            continue;
        }
        // 4.3. "+" or "?": other-modifier.
        if (code_point_ == U'+' || code_point_ == U'?') {
            add_a_token_with_default_position_and_length(TokenType::other_modifier);
            continue;
        }
        // 4.4. "\": escaped-char.
        if (code_point_ == U'\\') {
            if (index_ == length() - 1) {
                if (!process_a_tokenizing_error(next_index_, index_, "trailing backslash"))
                    return std::unexpected(error_);
                continue;
            }
            const std::size_t escaped_index = next_index_;
            get_the_next_code_point();
            add_a_token_with_default_length(TokenType::escaped_char, next_index_, escaped_index);
            continue;
        }
        // 4.5. "{": open.
        if (code_point_ == U'{') {
            add_a_token_with_default_position_and_length(TokenType::open);
            continue;
        }
        // 4.6. "}": close.
        if (code_point_ == U'}') {
            add_a_token_with_default_position_and_length(TokenType::close);
            continue;
        }
        // 4.7. ":": name.
        if (code_point_ == U':') {
            std::size_t name_position = next_index_;
            const std::size_t name_start = name_position;
            while (name_position < length()) {
                seek_and_get_the_next_code_point(name_position);
                const bool first_code_point = name_position == name_start;
                if (!is_valid_name_code_point(code_point_, first_code_point)) break;
                name_position = next_index_;
            }
            if (name_position <= name_start) {
                if (!process_a_tokenizing_error(name_start, index_, "missing group name"))
                    return std::unexpected(error_);
                continue;
            }
            add_a_token_with_default_length(TokenType::name, name_position, name_start);
            continue;
        }
        // 4.8. "(": regexp.
        if (code_point_ == U'(') {
            std::size_t depth = 1;
            std::size_t regexp_position = next_index_;
            const std::size_t regexp_start = regexp_position;
            bool error = false;
            const char* what = "";
            while (regexp_position < length()) {
                seek_and_get_the_next_code_point(regexp_position);
                if (!is_ascii_code_point(code_point_)) {
                    error = true, what = "non-ASCII code point in a regular expression";
                    break;
                }
                if (regexp_position == regexp_start && code_point_ == U'?') {
                    error = true, what = "regular expression group starts with '?'";
                    break;
                }
                if (code_point_ == U'\\') {
                    if (regexp_position == length() - 1) {
                        error = true, what = "trailing backslash in a regular expression";
                        break;
                    }
                    get_the_next_code_point();
                    if (!is_ascii_code_point(code_point_)) {
                        error = true, what = "non-ASCII code point in a regular expression";
                        break;
                    }
                    regexp_position = next_index_;
                    continue;
                }
                if (code_point_ == U')') {
                    --depth;
                    if (depth == 0) {
                        regexp_position = next_index_;
                        break;
                    }
                } else if (code_point_ == U'(') {
                    ++depth;
                    if (regexp_position == length() - 1) {
                        error = true, what = "unbalanced regular expression group";
                        break;
                    }
                    const std::size_t temporary_position = next_index_;
                    get_the_next_code_point();
                    if (code_point_ != U'?') {
                        error = true, what = "capturing group inside a regular expression";
                        break;
                    }
                    next_index_ = temporary_position;
                }
                regexp_position = next_index_;
            }
            if (error) {
                if (!process_a_tokenizing_error(regexp_start, index_, what))
                    return std::unexpected(error_);
                continue;
            }
            if (depth != 0) {
                if (!process_a_tokenizing_error(regexp_start, index_,
                                                "unbalanced regular expression group"))
                    return std::unexpected(error_);
                continue;
            }
            const std::size_t regexp_length = regexp_position - regexp_start - 1;
            if (regexp_length == 0) {
                if (!process_a_tokenizing_error(regexp_start, index_, "empty regular expression"))
                    return std::unexpected(error_);
                continue;
            }
            add_a_token(TokenType::regexp, regexp_position, regexp_start, regexp_length);
            continue;
        }
        // 4.9. Anything else: char.
        add_a_token_with_default_position_and_length(TokenType::character);
    }
    // 5. The end token.
    add_a_token_with_default_length(TokenType::end, index_, index_);
    return std::move(token_list_);
}

}  // namespace

std::expected<TokenList, ParseError> tokenize(std::string_view input, TokenizePolicy policy) {
    return Tokenizer(input, policy).run();
}

bool is_valid_name_code_point(char32_t code_point, bool first) {
    const auto c = static_cast<UChar32>(code_point);
    // IdentifierStart: ID_Start, "$" or "_"; IdentifierPart adds ID_Continue, ZWNJ, ZWJ.
    if (c == U'$' || c == U'_') return true;
    if (first) return u_hasBinaryProperty(c, UCHAR_ID_START) != 0;
    return c == 0x200C || c == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE) != 0;
}

}  // namespace tallowick::url::pattern
