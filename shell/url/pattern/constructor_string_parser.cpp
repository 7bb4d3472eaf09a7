#include "constructor_string_parser.h"

#include <cstdint>

#include "canonicalize.h"
#include "component.h"
#include "tokenizer.h"

namespace tallowick::url::pattern {
namespace {

// https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
enum class State : std::uint8_t {
    init,
    protocol,
    authority,
    username,
    password,
    hostname,
    port,
    pathname,
    search,
    hash,
    done,
};

// https://urlpattern.spec.whatwg.org/#constructor-string-parser
class ConstructorStringParser {
public:
    ConstructorStringParser(std::string_view input, TokenList token_list)
        : input_(input), token_list_(std::move(token_list)) {}

    std::expected<UrlPatternInit, ParseError> run();

private:
    std::optional<std::string>* component_for(State state) {
        switch (state) {
            case State::protocol:
                return &result_.protocol;
            case State::username:
                return &result_.username;
            case State::password:
                return &result_.password;
            case State::hostname:
                return &result_.hostname;
            case State::port:
                return &result_.port;
            case State::pathname:
                return &result_.pathname;
            case State::search:
                return &result_.search;
            case State::hash:
                return &result_.hash;
            default:
                return nullptr;
        }
    }

    // https://urlpattern.spec.whatwg.org/#change-state
    void change_state(State new_state, std::size_t skip) {
        // 1. Store the component just finished.
        if (state_ != State::init && state_ != State::authority && state_ != State::done)
            *component_for(state_) = make_a_component_string();
        // 2. Components skipped over become empty.
        if (state_ != State::init && new_state != State::done) {
            const bool before_hostname = state_ == State::protocol || state_ == State::authority ||
                                         state_ == State::username || state_ == State::password;
            const bool before_pathname =
                before_hostname || state_ == State::hostname || state_ == State::port;
            if (before_hostname &&
                (new_state == State::port || new_state == State::pathname ||
                 new_state == State::search || new_state == State::hash) &&
                !result_.hostname)
                result_.hostname = "";
            if (before_pathname && (new_state == State::search || new_state == State::hash) &&
                !result_.pathname)
                result_.pathname = protocol_matches_a_special_scheme_flag_ ? "/" : "";
            if ((before_pathname || state_ == State::pathname) && new_state == State::hash &&
                !result_.search)
                result_.search = "";
        }
        // 3-6.
        state_ = new_state;
        token_index_ += skip;
        component_start_ = token_index_;
        token_increment_ = 0;
    }

    // https://urlpattern.spec.whatwg.org/#rewind
    void rewind() {
        token_index_ = component_start_;
        token_increment_ = 0;
    }

    // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
    void rewind_and_set_state(State state) {
        rewind();
        state_ = state;
    }

    // https://urlpattern.spec.whatwg.org/#get-a-safe-token
    const Token& get_a_safe_token(std::size_t index) const {
        if (index < token_list_.size()) return token_list_[index];
        return token_list_.back();  // the "end" token
    }

    // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
    bool is_a_non_special_pattern_char(std::size_t index, std::string_view value) const {
        const Token& token = get_a_safe_token(index);
        if (token.value != value) return false;
        return token.type == TokenType::character || token.type == TokenType::escaped_char ||
               token.type == TokenType::invalid_char;
    }

    bool is_a_protocol_suffix() const { return is_a_non_special_pattern_char(token_index_, ":"); }

    bool next_is_authority_slashes() const {
        return is_a_non_special_pattern_char(token_index_ + 1, "/") &&
               is_a_non_special_pattern_char(token_index_ + 2, "/");
    }

    bool is_an_identity_terminator() const {
        return is_a_non_special_pattern_char(token_index_, "@");
    }
    bool is_a_password_prefix() const { return is_a_non_special_pattern_char(token_index_, ":"); }
    bool is_a_port_prefix() const { return is_a_non_special_pattern_char(token_index_, ":"); }
    bool is_a_pathname_start() const { return is_a_non_special_pattern_char(token_index_, "/"); }

    // https://urlpattern.spec.whatwg.org/#is-a-search-prefix
    bool is_a_search_prefix() const {
        if (is_a_non_special_pattern_char(token_index_, "?")) return true;
        if (token_list_[token_index_].value != "?") return false;
        if (token_index_ == 0) return true;
        const Token& previous_token = get_a_safe_token(token_index_ - 1);
        return previous_token.type != TokenType::name && previous_token.type != TokenType::regexp &&
               previous_token.type != TokenType::close &&
               previous_token.type != TokenType::asterisk;
    }

    bool is_a_hash_prefix() const { return is_a_non_special_pattern_char(token_index_, "#"); }
    bool is_a_group_open() const { return token_list_[token_index_].type == TokenType::open; }
    bool is_a_group_close() const { return token_list_[token_index_].type == TokenType::close; }
    bool is_an_ipv6_open() const { return is_a_non_special_pattern_char(token_index_, "["); }
    bool is_an_ipv6_close() const { return is_a_non_special_pattern_char(token_index_, "]"); }

    // https://urlpattern.spec.whatwg.org/#make-a-component-string
    std::string make_a_component_string() const {
        const Token& token = token_list_[token_index_];
        const std::size_t component_start_input_index = get_a_safe_token(component_start_).index;
        const std::size_t end_index = token.index;
        return std::string(
            input_.substr(component_start_input_index, end_index - component_start_input_index));
    }

    // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
    std::expected<void, ParseError> compute_protocol_matches_a_special_scheme_flag() {
        const std::string protocol_string = make_a_component_string();
        auto protocol_component =
            Component::compile(protocol_string, canonicalize_a_protocol, default_options);
        if (!protocol_component) return std::unexpected(std::move(protocol_component.error()));
        const auto special = protocol_component_matches_a_special_scheme(*protocol_component);
        if (!special) {
            return std::unexpected(ParseError{"the protocol pattern \"" + protocol_string +
                                              "\" could not be matched against the special "
                                              "schemes: its regular expression gave up"});
        }
        if (*special) protocol_matches_a_special_scheme_flag_ = true;
        return {};
    }

    std::string_view input_;
    TokenList token_list_;
    UrlPatternInit result_;
    std::size_t component_start_ = 0;
    std::size_t token_index_ = 0;
    std::size_t token_increment_ = 1;
    std::size_t group_depth_ = 0;
    std::ptrdiff_t hostname_ipv6_bracket_depth_ = 0;  // may go below zero, as in the standard
    bool protocol_matches_a_special_scheme_flag_ = false;
    State state_ = State::init;
};

std::expected<UrlPatternInit, ParseError> ConstructorStringParser::run() {
    // 2. While the token index is within the token list:
    while (token_index_ < token_list_.size()) {
        token_increment_ = 1;
        // 2.2. The end of the input.
        if (token_list_[token_index_].type == TokenType::end) {
            if (state_ == State::init) {
                // No protocol terminator: a relative constructor string.
                rewind();
                if (is_a_hash_prefix())
                    change_state(State::hash, 1);
                else if (is_a_search_prefix())
                    change_state(State::search, 1);
                else
                    change_state(State::pathname, 0);
                token_index_ += token_increment_;
                continue;
            }
            if (state_ == State::authority) {
                // No "@": no username or password.
                rewind_and_set_state(State::hostname);
                token_index_ += token_increment_;
                continue;
            }
            change_state(State::done, 0);
            break;
        }
        // 2.3. Ignore everything inside "{ ... }" groupings.
        if (is_a_group_open()) {
            ++group_depth_;
            token_index_ += token_increment_;
            continue;
        }
        // 2.4.
        if (group_depth_ > 0) {
            if (is_a_group_close()) {
                --group_depth_;
            } else {
                token_index_ += token_increment_;
                continue;
            }
        }
        // 2.5. Switch on the state.
        switch (state_) {
            case State::init:
                if (is_a_protocol_suffix()) rewind_and_set_state(State::protocol);
                break;
            case State::protocol:
                if (is_a_protocol_suffix()) {
                    if (auto computed = compute_protocol_matches_a_special_scheme_flag(); !computed)
                        return std::unexpected(std::move(computed.error()));
                    State next_state = State::pathname;
                    std::size_t skip = 1;
                    if (next_is_authority_slashes()) {
                        next_state = State::authority;
                        skip = 3;
                    } else if (protocol_matches_a_special_scheme_flag_) {
                        next_state = State::authority;
                    }
                    change_state(next_state, skip);
                }
                break;
            case State::authority:
                if (is_an_identity_terminator()) {
                    rewind_and_set_state(State::username);
                } else if (is_a_pathname_start() || is_a_search_prefix() || is_a_hash_prefix()) {
                    rewind_and_set_state(State::hostname);
                }
                break;
            case State::username:
                if (is_a_password_prefix())
                    change_state(State::password, 1);
                else if (is_an_identity_terminator())
                    change_state(State::hostname, 1);
                break;
            case State::password:
                if (is_an_identity_terminator()) change_state(State::hostname, 1);
                break;
            case State::hostname:
                if (is_an_ipv6_open())
                    ++hostname_ipv6_bracket_depth_;
                else if (is_an_ipv6_close())
                    --hostname_ipv6_bracket_depth_;
                else if (is_a_port_prefix() && hostname_ipv6_bracket_depth_ == 0)
                    change_state(State::port, 1);
                else if (is_a_pathname_start())
                    change_state(State::pathname, 0);
                else if (is_a_search_prefix())
                    change_state(State::search, 1);
                else if (is_a_hash_prefix())
                    change_state(State::hash, 1);
                break;
            case State::port:
                if (is_a_pathname_start())
                    change_state(State::pathname, 0);
                else if (is_a_search_prefix())
                    change_state(State::search, 1);
                else if (is_a_hash_prefix())
                    change_state(State::hash, 1);
                break;
            case State::pathname:
                if (is_a_search_prefix())
                    change_state(State::search, 1);
                else if (is_a_hash_prefix())
                    change_state(State::hash, 1);
                break;
            case State::search:
                if (is_a_hash_prefix()) change_state(State::hash, 1);
                break;
            case State::hash:
            case State::done:
                break;
        }
        // 2.6.
        token_index_ += token_increment_;
    }
    // 3. A hostname without a port means the default port.
    if (result_.hostname && !result_.port) result_.port = "";
    return std::move(result_);
}

}  // namespace

std::expected<UrlPatternInit, ParseError> parse_a_constructor_string(std::string_view input) {
    auto token_list = tokenize(input, TokenizePolicy::lenient);
    if (!token_list) return std::unexpected(std::move(token_list.error()));
    return ConstructorStringParser(input, std::move(*token_list)).run();
}

}  // namespace tallowick::url::pattern
