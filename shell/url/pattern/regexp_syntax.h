#pragma once
// The syntax tree of a parsed regular expression, between regexp_parser.cpp and
// regexp_compiler.cpp.

#include <climits>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "regexp_program.h"
#include "url.h"

namespace tallowick::url::pattern {

inline constexpr int regexp_unbounded = INT_MAX;  // the max of "*" and "+"

struct RegexpNode {
    enum class Kind : std::uint8_t {
        empty,
        character,
        character_class,
        string_class,  // index: into program.string_classes
        any,
        sequence,
        alternation,
        group,
        repeat,
        assert_begin,
        assert_end,
        word_boundary,
        not_word_boundary,
        look,
        backreference,
    };
    Kind kind = Kind::empty;
    char32_t character = 0;
    int index = -1;  // class index, capture group number (-1: non-capturing), backreference
    int min = 0, max = 0;
    bool greedy = true;
    bool behind = false, negate = false;
    int first_group = 0, group_end = 0;  // capture groups inside a repeat
    std::vector<RegexpNode> children;
};

// Parses `source` ("v" flag grammar; "i" when `ignore_case`). Character classes are
// added to `program.classes`, and `program.capture_count` is set.
[[nodiscard]] std::expected<RegexpNode, ParseError> parse_regexp(std::string_view source,
                                                                 bool ignore_case,
                                                                 RegexpProgram& program);

// Compiles the tree into `program.code`; false when the program would be too large.
[[nodiscard]] bool compile_regexp(const RegexpNode& root, RegexpProgram& program);

}  // namespace tallowick::url::pattern
