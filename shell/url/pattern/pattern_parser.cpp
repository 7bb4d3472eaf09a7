#include "pattern_parser.h"

#include "tokenizer.h"
#include "utf8.h"

namespace tallowick::url::pattern {
namespace {

// https://urlpattern.spec.whatwg.org/#full-wildcard-regexp-value
constexpr std::string_view full_wildcard_regexp_value = ".*";

// https://urlpattern.spec.whatwg.org/#pattern-parser
class PatternParser {
public:
    PatternParser(EncodingCallback encoding_callback, std::string segment_wildcard_regexp)
        : encoding_callback_(encoding_callback),
          segment_wildcard_regexp_(std::move(segment_wildcard_regexp)) {}

    std::expected<PartList, ParseError> run(std::string_view input, const Options& options);

private:
    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
    const Token* try_to_consume_a_token(TokenType type) {
        const Token& next_token = token_list_[index_];
        if (next_token.type != type) return nullptr;
        ++index_;
        return &next_token;
    }

    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
    const Token* try_to_consume_a_modifier_token() {
        if (const Token* token = try_to_consume_a_token(TokenType::other_modifier)) return token;
        return try_to_consume_a_token(TokenType::asterisk);
    }

    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
    const Token* try_to_consume_a_regexp_or_wildcard_token(const Token* name_token) {
        const Token* token = try_to_consume_a_token(TokenType::regexp);
        if (name_token == nullptr && token == nullptr)
            token = try_to_consume_a_token(TokenType::asterisk);
        return token;
    }

    // https://urlpattern.spec.whatwg.org/#consume-a-required-token
    std::expected<void, ParseError> consume_a_required_token(TokenType type) {
        if (try_to_consume_a_token(type) == nullptr) {
            const Token& found = token_list_[index_];
            std::string message = "invalid pattern: unexpected ";
            message += found.type == TokenType::end ? std::string("end of pattern")
                                                    : "'" + found.value + "'";
            return std::unexpected(ParseError{std::move(message)});
        }
        return {};
    }

    // https://urlpattern.spec.whatwg.org/#consume-text
    std::string consume_text() {
        std::string result;
        while (true) {
            const Token* token = try_to_consume_a_token(TokenType::character);
            if (token == nullptr) token = try_to_consume_a_token(TokenType::escaped_char);
            if (token == nullptr) break;
            result += token->value;
        }
        return result;
    }

    // https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
    std::expected<void, ParseError> maybe_add_a_part_from_the_pending_fixed_value() {
        if (pending_fixed_value_.empty()) return {};
        auto encoded_value = encoding_callback_(pending_fixed_value_);
        if (!encoded_value) return std::unexpected(std::move(encoded_value.error()));
        pending_fixed_value_.clear();
        part_list_.push_back(
            Part{PartType::fixed_text, std::move(*encoded_value), PartModifier::none, {}, {}, {}});
        return {};
    }

    // https://urlpattern.spec.whatwg.org/#is-a-duplicate-name
    bool is_a_duplicate_name(std::string_view name) const {
        for (const Part& part : part_list_) {
            if (part.name == name) return true;
        }
        return false;
    }

    std::expected<void, ParseError> add_a_part(std::string prefix, const Token* name_token,
                                               const Token* regexp_or_wildcard_token,
                                               std::string suffix, const Token* modifier_token);

    EncodingCallback encoding_callback_;
    std::string segment_wildcard_regexp_;
    TokenList token_list_;
    PartList part_list_;
    std::string pending_fixed_value_;
    std::size_t index_ = 0;
    std::size_t next_numeric_name_ = 0;
};

// https://urlpattern.spec.whatwg.org/#add-a-part
std::expected<void, ParseError> PatternParser::add_a_part(std::string prefix,
                                                          const Token* name_token,
                                                          const Token* regexp_or_wildcard_token,
                                                          std::string suffix,
                                                          const Token* modifier_token) {
    // 1-2. The modifier.
    PartModifier modifier = PartModifier::none;
    if (modifier_token != nullptr) {
        if (modifier_token->value == "?")
            modifier = PartModifier::optional;
        else if (modifier_token->value == "*")
            modifier = PartModifier::zero_or_more;
        else if (modifier_token->value == "+")
            modifier = PartModifier::one_or_more;
    }
    // 3. A "{foo}" grouping joins the pending fixed value.
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr &&
        modifier == PartModifier::none) {
        pending_fixed_value_ += prefix;
        return {};
    }
    // 4.
    if (auto added = maybe_add_a_part_from_the_pending_fixed_value(); !added) return added;
    // 5. A "{foo}?" grouping becomes a fixed-text part of its own.
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
        if (prefix.empty()) return {};
        auto encoded_value = encoding_callback_(prefix);
        if (!encoded_value) return std::unexpected(std::move(encoded_value.error()));
        part_list_.push_back(
            Part{PartType::fixed_text, std::move(*encoded_value), modifier, {}, {}, {}});
        return {};
    }
    // 6-8. The regexp value.
    std::string regexp_value;
    if (regexp_or_wildcard_token == nullptr)
        regexp_value = segment_wildcard_regexp_;
    else if (regexp_or_wildcard_token->type == TokenType::asterisk)
        regexp_value = full_wildcard_regexp_value;
    else
        regexp_value = regexp_or_wildcard_token->value;
    // 9-11. The part type.
    PartType type = PartType::regexp;
    if (regexp_value == segment_wildcard_regexp_) {
        type = PartType::segment_wildcard;
        regexp_value.clear();
    } else if (regexp_value == full_wildcard_regexp_value) {
        type = PartType::full_wildcard;
        regexp_value.clear();
    }
    // 12-14. The name.
    std::string name;
    if (name_token != nullptr) {
        name = name_token->value;
    } else if (regexp_or_wildcard_token != nullptr) {
        name = std::to_string(next_numeric_name_);
        ++next_numeric_name_;
    }
    if (is_a_duplicate_name(name))
        return std::unexpected(ParseError{"invalid pattern: duplicate group name '" + name + "'"});
    // 15-18. Encode the fixed text and add the part.
    auto encoded_prefix = encoding_callback_(prefix);
    if (!encoded_prefix) return std::unexpected(std::move(encoded_prefix.error()));
    auto encoded_suffix = encoding_callback_(suffix);
    if (!encoded_suffix) return std::unexpected(std::move(encoded_suffix.error()));
    part_list_.push_back(Part{type, std::move(regexp_value), modifier, std::move(name),
                              std::move(*encoded_prefix), std::move(*encoded_suffix)});
    return {};
}

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
std::expected<PartList, ParseError> PatternParser::run(std::string_view input,
                                                       const Options& options) {
    // 2. Tokenize strictly.
    auto tokens = tokenize(input, TokenizePolicy::strict);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    token_list_ = std::move(*tokens);
    // 3. While the parser's index is less than the token list's size:
    while (index_ < token_list_.size()) {
        // 3.1-3.3. Look for <prefix char><name><regexp><modifier>.
        const Token* char_token = try_to_consume_a_token(TokenType::character);
        const Token* name_token = try_to_consume_a_token(TokenType::name);
        const Token* regexp_or_wildcard_token =
            try_to_consume_a_regexp_or_wildcard_token(name_token);
        // 3.4. A matching group: add its part at once.
        if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
            std::string prefix;
            if (char_token != nullptr) prefix = char_token->value;
            if (!prefix.empty() && prefix != options.prefix_code_point) {
                pending_fixed_value_ += prefix;
                prefix.clear();
            }
            if (auto added = maybe_add_a_part_from_the_pending_fixed_value(); !added)
                return std::unexpected(std::move(added.error()));
            const Token* modifier_token = try_to_consume_a_modifier_token();
            if (auto added = add_a_part(std::move(prefix), name_token, regexp_or_wildcard_token, {},
                                        modifier_token);
                !added)
                return std::unexpected(std::move(added.error()));
            continue;
        }
        // 3.5-3.7. Buffer fixed text.
        const Token* fixed_token = char_token;
        if (fixed_token == nullptr) fixed_token = try_to_consume_a_token(TokenType::escaped_char);
        if (fixed_token != nullptr) {
            pending_fixed_value_ += fixed_token->value;
            continue;
        }
        // 3.8-3.9. <open><char prefix><name><regexp><char suffix><close><modifier>.
        if (try_to_consume_a_token(TokenType::open) != nullptr) {
            std::string prefix = consume_text();
            name_token = try_to_consume_a_token(TokenType::name);
            regexp_or_wildcard_token = try_to_consume_a_regexp_or_wildcard_token(name_token);
            std::string suffix = consume_text();
            if (auto closed = consume_a_required_token(TokenType::close); !closed)
                return std::unexpected(std::move(closed.error()));
            const Token* modifier_token = try_to_consume_a_modifier_token();
            if (auto added = add_a_part(std::move(prefix), name_token, regexp_or_wildcard_token,
                                        std::move(suffix), modifier_token);
                !added)
                return std::unexpected(std::move(added.error()));
            continue;
        }
        // 3.10-3.11.
        if (auto added = maybe_add_a_part_from_the_pending_fixed_value(); !added)
            return std::unexpected(std::move(added.error()));
        if (auto ended = consume_a_required_token(TokenType::end); !ended)
            return std::unexpected(std::move(ended.error()));
    }
    return std::move(part_list_);
}

// https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
std::string_view convert_a_modifier_to_a_string(PartModifier modifier) {
    switch (modifier) {
        case PartModifier::zero_or_more:
            return "*";
        case PartModifier::optional:
            return "?";
        case PartModifier::one_or_more:
            return "+";
        case PartModifier::none:
            break;
    }
    return "";
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

char32_t first_code_point(std::string_view s) {
    std::size_t i = 0;
    return utf8::decode_next(s, i);
}

}  // namespace

std::expected<PartList, ParseError> parse_a_pattern_string(std::string_view input,
                                                           const Options& options,
                                                           EncodingCallback encoding_callback) {
    return PatternParser(encoding_callback, generate_a_segment_wildcard_regexp(options))
        .run(input, options);
}

std::string generate_a_segment_wildcard_regexp(const Options& options) {
    std::string result = "[^";
    result += escape_a_regexp_string(options.delimiter_code_point);
    result += "]+?";
    return result;
}

std::string escape_a_regexp_string(std::string_view input) {
    std::string result;
    result.reserve(input.size());
    for (char c : input) {
        switch (c) {
            case '.':
            case '+':
            case '*':
            case '?':
            case '^':
            case '$':
            case '{':
            case '}':
            case '(':
            case ')':
            case '[':
            case ']':
            case '|':
            case '/':
            case '\\':
                result.push_back('\\');
                break;
            default:
                break;
        }
        result.push_back(c);
    }
    return result;
}

std::string escape_a_pattern_string(std::string_view input) {
    std::string result;
    result.reserve(input.size());
    for (char c : input) {
        switch (c) {
            case '+':
            case '*':
            case '?':
            case ':':
            case '{':
            case '}':
            case '(':
            case ')':
            case '\\':
                result.push_back('\\');
                break;
            default:
                break;
        }
        result.push_back(c);
    }
    return result;
}

RegularExpressionAndNameList generate_a_regular_expression_and_name_list(const PartList& part_list,
                                                                         const Options& options) {
    // 1-2.
    std::string result = "^";
    std::vector<std::string> name_list;
    // 3. For each part of part list:
    for (const Part& part : part_list) {
        // 3.1. Fixed text.
        if (part.type == PartType::fixed_text) {
            if (part.modifier == PartModifier::none) {
                result += escape_a_regexp_string(part.value);
            } else {
                result += "(?:";
                result += escape_a_regexp_string(part.value);
                result += ")";
                result += convert_a_modifier_to_a_string(part.modifier);
            }
            continue;
        }
        // 3.2-3.3.
        name_list.push_back(part.name);
        // 3.4-3.6.
        std::string regexp_value = part.value;
        if (part.type == PartType::segment_wildcard)
            regexp_value = generate_a_segment_wildcard_regexp(options);
        else if (part.type == PartType::full_wildcard)
            regexp_value = full_wildcard_regexp_value;
        // 3.7. No prefix and no suffix.
        if (part.prefix.empty() && part.suffix.empty()) {
            if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
                result += "(" + regexp_value + ")";
                result += convert_a_modifier_to_a_string(part.modifier);
            } else {
                result += "((?:" + regexp_value + ")";
                result += convert_a_modifier_to_a_string(part.modifier);
                result += ")";
            }
            continue;
        }
        // 3.8. Non-repeating with a prefix or suffix.
        if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
            result += "(?:" + escape_a_regexp_string(part.prefix) + "(" + regexp_value + ")" +
                      escape_a_regexp_string(part.suffix) + ")";
            result += convert_a_modifier_to_a_string(part.modifier);
            continue;
        }
        // 3.9-3.23. Repeating with a prefix or suffix.
        const std::string prefix = escape_a_regexp_string(part.prefix);
        const std::string suffix = escape_a_regexp_string(part.suffix);
        result += "(?:" + prefix + "((?:" + regexp_value + ")(?:" + suffix + prefix +
                  "(?:" + regexp_value + "))*)" + suffix + ")";
        if (part.modifier == PartModifier::zero_or_more) result += "?";
    }
    // 4.
    result += "$";
    return {std::move(result), std::move(name_list)};
}

std::string generate_a_pattern_string(const PartList& part_list, const Options& options) {
    std::string result;
    for (std::size_t index = 0; index < part_list.size(); ++index) {
        const Part& part = part_list[index];
        const Part* previous_part = index > 0 ? &part_list[index - 1] : nullptr;
        const Part* next_part = index + 1 < part_list.size() ? &part_list[index + 1] : nullptr;
        // 4.4. Fixed text.
        if (part.type == PartType::fixed_text) {
            if (part.modifier == PartModifier::none) {
                result += escape_a_pattern_string(part.value);
                continue;
            }
            result += "{" + escape_a_pattern_string(part.value) + "}";
            result += convert_a_modifier_to_a_string(part.modifier);
            continue;
        }
        // 4.5-4.6.
        const bool custom_name = !part.name.empty() && !is_ascii_digit(part.name[0]);
        bool needs_grouping = !part.suffix.empty() ||
                              (!part.prefix.empty() && part.prefix != options.prefix_code_point);
        // 4.7.
        if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
            part.modifier == PartModifier::none && next_part != nullptr &&
            next_part->prefix.empty() && next_part->suffix.empty()) {
            if (next_part->type == PartType::fixed_text) {
                needs_grouping =
                    !next_part->value.empty() &&
                    is_valid_name_code_point(first_code_point(next_part->value), false);
            } else {
                needs_grouping = !next_part->name.empty() && is_ascii_digit(next_part->name[0]);
            }
        }
        // 4.8.
        if (!needs_grouping && part.prefix.empty() && previous_part != nullptr &&
            previous_part->type == PartType::fixed_text && !previous_part->value.empty() &&
            !options.prefix_code_point.empty() &&
            previous_part->value.back() == options.prefix_code_point.front()) {
            needs_grouping = true;
        }
        // 4.10-4.12.
        if (needs_grouping) result += "{";
        result += escape_a_pattern_string(part.prefix);
        if (custom_name) result += ":" + part.name;
        // 4.13-4.15.
        if (part.type == PartType::regexp) {
            result += "(" + part.value + ")";
        } else if (part.type == PartType::segment_wildcard && !custom_name) {
            result += "(" + generate_a_segment_wildcard_regexp(options) + ")";
        } else if (part.type == PartType::full_wildcard) {
            if (!custom_name &&
                (previous_part == nullptr || previous_part->type == PartType::fixed_text ||
                 previous_part->modifier != PartModifier::none || needs_grouping ||
                 !part.prefix.empty())) {
                result += "*";
            } else {
                result += "(";
                result += full_wildcard_regexp_value;
                result += ")";
            }
        }
        // 4.16.
        if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty() &&
            is_valid_name_code_point(first_code_point(part.suffix), false)) {
            result += "\\";
        }
        // 4.17-4.19.
        result += escape_a_pattern_string(part.suffix);
        if (needs_grouping) result += "}";
        result += convert_a_modifier_to_a_string(part.modifier);
    }
    return result;
}

}  // namespace tallowick::url::pattern
