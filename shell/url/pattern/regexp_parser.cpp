// Parses an ECMAScript regular expression ("v" flag grammar) into a syntax tree.
// https://tc39.es/ecma262/#sec-patterns

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/usetiter.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regexp.h"
#include "regexp_properties.h"
#include "regexp_syntax.h"
#include "tokenizer.h"
#include "utf8.h"

namespace tallowick::url::pattern {
namespace {

// A decoded code point is at most U+10FFFF, so this value cannot be mistaken for a character of
// the pattern. It also fails the letter, digit and hexadecimal range checks below, so the parser
// can test peek() or next() without asking first whether input is left.
constexpr char32_t end_of_input = 0xFFFF'FFFF;
// Groups, lookarounds and character classes share this one limit, and the whole pattern takes the
// first level. A pattern of 63 nested groups reaches depth 64 and parses; one more group fails.
// The limit bounds the recursion of this parser and the lookaround recursion of the matcher.
constexpr int max_nesting = 64;

// Decides which characters a backslash may turn into themselves, inside and outside classes. "/"
// is not listed here; parse_character_escape accepts it separately.
bool is_syntax_character(char32_t c) {
    return c == U'^' || c == U'$' || c == U'\\' || c == U'.' || c == U'*' || c == U'+' ||
           c == U'?' || c == U'(' || c == U')' || c == U'[' || c == U']' || c == U'{' ||
           c == U'}' || c == U'|';
}

// https://tc39.es/ecma262/#prod-ClassSetSyntaxCharacter
bool is_class_set_syntax_character(char32_t c) {
    // These cannot stand unescaped as a class member. As "-" is among them, "[a-]" fails: the "-"
    // starts a range and the "]" is refused as its upper end.
    return c == U'(' || c == U')' || c == U'[' || c == U']' || c == U'{' || c == U'}' ||
           c == U'/' || c == U'-' || c == U'\\' || c == U'|';
}

// https://tc39.es/ecma262/#prod-ClassSetReservedPunctuator
bool is_class_set_reserved_punctuator(char32_t c) {
    // Consulted only after a backslash inside a class, where it widens the set of permitted
    // escapes: "\&" is valid in a class and an error outside one.
    return c == U'&' || c == U'-' || c == U'!' || c == U'#' || c == U'%' || c == U',' ||
           c == U':' || c == U';' || c == U'<' || c == U'=' || c == U'>' || c == U'@' ||
           c == U'`' || c == U'~';
}

// https://tc39.es/ecma262/#prod-ClassSetReservedDoublePunctuator
bool is_double_punctuator_character(char32_t c) {
    // One of these alone is an ordinary class member; two equal ones in a row are refused by
    // parse_class_set_character. So "[a&b]" is a union of three characters, while "[a!!b]" is an
    // error.
    return c == U'&' || c == U'!' || c == U'#' || c == U'$' || c == U'%' || c == U'*' ||
           c == U'+' || c == U',' || c == U'.' || c == U':' || c == U';' || c == U'<' ||
           c == U'=' || c == U'>' || c == U'?' || c == U'@' || c == U'^' || c == U'`' || c == U'~';
}

// Turns ICU's UTF-16 text into the one-element-per-code-point form that the matcher compares with
// decoded input.
std::u32string to_utf32(const icu::UnicodeString& text) {
    std::u32string out;
    // moveIndex32 steps by code points, so a surrogate pair advances the index by two units and
    // yields one element. A plain ++i would read the trail surrogate again as a character of its
    // own.
    for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        out.push_back(static_cast<char32_t>(text.char32At(i)));
    return out;
}

// Returns -1 for anything that is no hexadecimal digit, end_of_input included, so callers may pass
// next() straight in and check only the sign.
int hex_value(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
    return -1;
}

// A recursive descent parser over UTF-8 source: disjunction, alternative, term and atom call each
// other and build RegexpNode trees. Character sets do not go into the tree; they are appended to
// the RegexpProgram, and the nodes hold indices into its lists. The parse methods return false on
// failure and the first message stays in error_. An object serves one parse, since the position,
// the group counter and the depth are not reset.
class RegexpParser {
public:
    // Keeps a view of the source and a reference to the program, so both must outlive the parser.
    RegexpParser(std::string_view source, bool ignore_case, RegexpProgram& program)
        : source_(source), ignore_case_(ignore_case), program_(program) {}

    // The group names must be known before the first term is parsed, as backreferences are checked
    // against them. A successful parse_disjunction may still have stopped at a ")" that no group
    // opened, hence the test for the end of input.
    std::expected<RegexpNode, ParseError> parse() {
        prescan_groups();
        RegexpNode root;
        if (parse_disjunction(root) && peek() != end_of_input) {
            fail(peek() == U')' ? "unmatched ')'" : "unexpected character");
        }
        if (error_) return std::unexpected(ParseError{*error_});
        // The count excludes the whole match. For "(a)(?<n>b)" it is 2, and the matcher allocates
        // 2 * (2 + 1) = 6 capture slots.
        program_.capture_count = group_names_.size();
        return root;
    }

private:
    // --- Input ---
    char32_t peek(std::size_t ahead = 0) const {
        // `ahead` counts code points, not bytes, so the source is decoded again from position_ on
        // a local index. Nothing is consumed.
        std::size_t i = position_;
        char32_t c = end_of_input;
        for (std::size_t k = 0; k <= ahead; ++k) {
            if (i >= source_.size()) return end_of_input;
            c = utf8::decode_next(source_, i);
        }
        return c;
    }
    char32_t next() {
        if (position_ >= source_.size()) return end_of_input;
        return utf8::decode_next(source_, position_);
    }
    bool eat(char32_t c) {
        if (peek() != c) return false;
        next();
        return true;
    }
    // Keeps the first error only, because the innermost failure is the most exact one. It returns
    // false so that callers can report and leave in one statement.
    bool fail(const char* what) {
        if (!error_) error_ = std::string("invalid regular expression: ") + what;
        return false;
    }

    // Counts the capturing groups and records their names before parsing, so that
    // backreferences may point forward.
    void prescan_groups() {
        // The scan goes byte by byte, which works on UTF-8 because "\", "[", "]" and "(" are ASCII
        // and never occur within a multi-byte sequence.
        std::size_t i = 0;
        int class_depth = 0;
        while (i < source_.size()) {
            const char c = source_[i];
            if (c == '\\') {
                // Skipping the escaped byte keeps "\(" from counting as a group and "\[" from
                // opening a class. A backslash at the very end moves i past the size, which simply
                // ends the loop.
                i += 2;
                continue;
            }
            // Classes nest under the "v" flag, so a depth is needed rather than a flag: in
            // "[[a](]" the "(" is still inside the outer class and counts as no group.
            if (c == '[')
                ++class_depth;
            else if (c == ']' && class_depth > 0)
                --class_depth;
            else if (c == '(' && class_depth == 0) {
                // For "(?<year>a)" the rest is "?<year>a)", ">" is at index 6, and substr(2, 4)
                // gives "year". The lookbehinds "(?<=" and "(?<!" share the first two characters
                // and must be excluded. Without any ">" the remainder is recorded, and
                // parse_group_name reports the error later.
                const std::string_view rest = source_.substr(i + 1);
                if (rest.starts_with("?<") && !rest.starts_with("?<=") &&
                    !rest.starts_with("?<!")) {
                    const std::size_t close = rest.find('>');
                    group_names_.emplace_back(close == std::string_view::npos
                                                  ? rest.substr(2)
                                                  : rest.substr(2, close - 2));
                } else if (!rest.starts_with("?")) {
                    // An unnamed group still takes an entry, so that the index in group_names_
                    // plus one is always the group number. "(?:", "(?=" and the like capture
                    // nothing and add none.
                    group_names_.emplace_back();
                }
            }
            ++i;
        }
    }

    // --- Disjunction, alternative, term ---
    bool parse_disjunction(RegexpNode& out) {
        // The depth is lowered again only on success. After a failure that does not matter,
        // because error_ is set and the callers unwind without parsing on.
        if (++depth_ > max_nesting) return fail("nested too deeply");
        RegexpNode alternative;
        if (!parse_alternative(alternative)) return false;
        // A lone alternative is handed up as its own sequence node, so an alternation node has at
        // least two children. An empty alternative, as in "a|", becomes an empty sequence.
        if (peek() != U'|') {
            out = std::move(alternative);
            --depth_;
            return true;
        }
        out.kind = RegexpNode::Kind::alternation;
        out.children.push_back(std::move(alternative));
        while (eat(U'|')) {
            RegexpNode next_alternative;
            if (!parse_alternative(next_alternative)) return false;
            out.children.push_back(std::move(next_alternative));
        }
        --depth_;
        return true;
    }

    bool parse_alternative(RegexpNode& out) {
        out.kind = RegexpNode::Kind::sequence;
        while (true) {
            const char32_t c = peek();
            // The terminator is left unread: parse_disjunction consumes "|", while ")" belongs to
            // whoever opened the group, or is an error at the top level.
            if (c == end_of_input || c == U'|' || c == U')') return true;
            if (!parse_term(out)) return false;
        }
    }

    bool parse_term(RegexpNode& sequence) {
        const char32_t c = peek();
        RegexpNode atom;
        // Assertions.
        if (c == U'^' || c == U'$') {
            // Assertions are handled before parse_atom and end in reject_quantifier, as this
            // grammar does not let them be repeated: "^*" is an error.
            next();
            atom.kind = c == U'^' ? RegexpNode::Kind::assert_begin : RegexpNode::Kind::assert_end;
            sequence.children.push_back(std::move(atom));
            return reject_quantifier();
        }
        if (c == U'\\' && (peek(1) == U'b' || peek(1) == U'B')) {
            next();
            atom.kind = next() == U'b' ? RegexpNode::Kind::word_boundary
                                       : RegexpNode::Kind::not_word_boundary;
            sequence.children.push_back(std::move(atom));
            return reject_quantifier();
        }
        // Four characters of lookahead are needed to tell the lookbehind "(?<=" from the named
        // group "(?<name>", which parse_atom handles.
        if (c == U'(' && peek(1) == U'?' &&
            (peek(2) == U'=' || peek(2) == U'!' ||
             (peek(2) == U'<' && (peek(3) == U'=' || peek(3) == U'!')))) {
            // Consumes "(?". An optional "<" then marks a lookbehind, and the next character is
            // "=" or "!", as the condition above has established.
            next(), next();
            atom.kind = RegexpNode::Kind::look;
            if (eat(U'<')) atom.behind = true;
            atom.negate = next() == U'!';
            RegexpNode body;
            if (!parse_disjunction(body)) return false;
            if (!eat(U')')) return fail("missing ')'");
            atom.children.push_back(std::move(body));
            sequence.children.push_back(std::move(atom));
            return reject_quantifier();
        }
        // Read before the atom is parsed, so that parse_quantifier can tell which groups lie
        // inside it. In "(a)(b)+" this is 2 for the second term and next_group_ is 3 afterwards,
        // giving the half-open range [2, 3).
        const int first_group = next_group_;
        if (!parse_atom(atom)) return false;
        return parse_quantifier(std::move(atom), first_group, sequence);
    }

    bool reject_quantifier() {
        const char32_t c = peek();
        if (c == U'*' || c == U'+' || c == U'?' || c == U'{') return fail("nothing to repeat");
        return true;
    }

    // Consumes the first character at once and chooses by it. parse_term has already taken out the
    // assertions and lookarounds, so a "(?" seen here can only be followed by ":" or "<" in a
    // valid pattern.
    bool parse_atom(RegexpNode& atom) {
        const char32_t c = next();
        switch (c) {
            case U'.':
                atom.kind = RegexpNode::Kind::any;
                return true;
            case U'(': {
                RegexpNode body;
                if (eat(U'?')) {
                    if (eat(U':')) {
                        if (!parse_disjunction(body)) return false;
                        if (!eat(U')')) return fail("missing ')'");
                        // A non-capturing group leaves no node of its own: its body becomes the
                        // atom, and a following quantifier applies to the body as a whole.
                        atom = std::move(body);
                        return true;
                    }
                    if (!eat(U'<')) return fail("invalid group");
                    if (!parse_group_name()) return false;
                }
                atom.kind = RegexpNode::Kind::group;
                // The number is taken before the body is parsed, so groups count by their opening
                // parenthesis: in "((a)b)" the outer group is 1 and the inner one 2.
                // prescan_groups counts in the same order, which keeps names and numbers in step.
                atom.index = next_group_++;
                if (!parse_disjunction(body)) return false;
                if (!eat(U')')) return fail("missing ')'");
                atom.children.push_back(std::move(body));
                return true;
            }
            case U'[': {
                icu::UnicodeSet set;
                bool may_contain_strings = false;
                if (!parse_class(set, may_contain_strings)) return false;
                return add_class(atom, std::move(set));
            }
            case U'\\':
                return parse_atom_escape(atom);
            case U'*':
            case U'+':
            case U'?':
            case U'{':
                return fail("nothing to repeat");
            case U'}':
            case U']':
                return fail("lone quantifier bracket");
            case end_of_input:
                return fail("unexpected end");
            default:
                set_character(atom, c);
                return true;
        }
    }

    // https://tc39.es/ecma262/#prod-GroupName: the name was recorded by the prescan.
    bool parse_group_name() {
        std::string name;
        bool first = true;
        while (true) {
            const char32_t c = next();
            if (c == U'>') break;
            if (c == end_of_input || !is_valid_name_code_point(c, first))
                return fail("invalid group name");
            utf8::append(name, c);
            first = false;
        }
        if (name.empty()) return fail("invalid group name");
        int count = 0;
        // The prescan has already recorded this very group, so one hit is expected and a second
        // one means a duplicate. The error therefore comes at the first of the two groups.
        for (const std::string& other : group_names_) count += other == name ? 1 : 0;
        if (count > 1) return fail("duplicate group name");
        return true;
    }

    void set_character(RegexpNode& atom, char32_t c) {
        atom.kind = RegexpNode::Kind::character;
        // Under "i" the pattern's character is folded once here, with the same function and option
        // the matcher applies to the input, so that matching needs just one equality test.
        atom.character =
            ignore_case_
                ? static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT))
                : c;
    }

    bool add_class(RegexpNode& atom, icu::UnicodeSet set) {
        // A class with strings can match more than one code point and needs its own node kind. The
        // test is on the set's actual contents, so a class whose strings were all removed by a set
        // operation is stored as a plain one.
        if (set.hasStrings()) return add_string_class(atom, set);
        set.freeze();
        atom.kind = RegexpNode::Kind::character_class;
        // The index is the list's size before the push, that is, the position the set is about to
        // take.
        atom.index = static_cast<int>(program_.classes.size());
        program_.classes.push_back(std::move(set));
        return true;
    }

    // https://tc39.es/ecma262/#sec-compileatom (Atom :: CharacterClass with strings):
    // the longest string first, then the single code points, then the empty string.
    bool add_string_class(RegexpNode& atom, const icu::UnicodeSet& set) {
        RegexpStringClass cls;
        cls.singles = set;
        // This has to precede freeze(), since a frozen ICU set can no longer be changed.
        cls.singles.removeAllStrings();
        cls.singles.freeze();
        icu::UnicodeSetIterator it(set);
        it.skipToStrings();
        while (it.next()) {
            if (!it.isString()) continue;
            // ICU keeps single code points out of its strings, so these are the empty
            // string and strings of two or more code points.
            std::u32string text = to_utf32(it.getString());
            if (text.empty())
                cls.has_empty = true;
            else
                cls.forward.push_back(std::move(text));
        }
        // The backward list holds the same strings, not reversed ones; only the sort key differs.
        // The matcher reads them from the last code point when it moves backward.
        cls.backward = cls.forward;
        // The matcher finds candidates by binary search on the first code point, so the list must
        // be ordered by it. Within one first character, shorter strings come first: the matcher
        // pushes them in this order and resumes at the last one pushed, so for "ab" and "abc" it
        // tries "abc" first.
        std::ranges::sort(cls.forward, [](const std::u32string& a, const std::u32string& b) {
            return a.front() != b.front() ? a.front() < b.front() : a.size() < b.size();
        });
        // The same order for lookbehinds, keyed by the last code point.
        std::ranges::sort(cls.backward, [](const std::u32string& a, const std::u32string& b) {
            return a.back() != b.back() ? a.back() < b.back() : a.size() < b.size();
        });
        atom.kind = RegexpNode::Kind::string_class;
        atom.index = static_cast<int>(program_.string_classes.size());
        program_.string_classes.push_back(std::move(cls));
        return true;
    }

    bool parse_quantifier(RegexpNode atom, int first_group, RegexpNode& sequence) {
        int min = 0, max = 0;
        switch (peek()) {
            case U'*':
                next(), min = 0, max = regexp_unbounded;
                break;
            case U'+':
                next(), min = 1, max = regexp_unbounded;
                break;
            case U'?':
                next(), min = 0, max = 1;
                break;
            case U'{': {
                next();
                // There is no literal "{" in this grammar, so "a{" and "a{,3}" are errors rather
                // than plain text.
                if (!parse_decimal(min)) return fail("incomplete quantifier");
                // "{3}" leaves both bounds at 3, "{2,}" gives 2 and regexp_unbounded, and "{2,5}"
                // gives 2 and 5.
                max = min;
                if (eat(U',')) {
                    max = regexp_unbounded;
                    if (peek() != U'}' && !parse_decimal(max)) return fail("incomplete quantifier");
                }
                if (!eat(U'}')) return fail("incomplete quantifier");
                if (max < min) return fail("numbers out of order in quantifier");
                break;
            }
            default:
                sequence.children.push_back(std::move(atom));
                return true;
        }
        RegexpNode repeat;
        repeat.kind = RegexpNode::Kind::repeat;
        repeat.min = min;
        repeat.max = max;
        repeat.greedy = !eat(U'?');
        // Records the groups inside the atom as a half-open range, empty when first_group equals
        // group_end. ECMAScript clears these captures at the start of each iteration, so the range
        // must cover nested groups too.
        repeat.first_group = first_group;
        repeat.group_end = next_group_;
        repeat.children.push_back(std::move(atom));
        sequence.children.push_back(std::move(repeat));
        return true;
    }

    bool parse_decimal(int& value) {
        const char32_t first = peek();
        if (first < U'0' || first > U'9') return false;
        long long result = 0;
        while (peek() >= U'0' && peek() <= U'9') {
            result = result * 10 + static_cast<long long>(next() - U'0');
            // Clamping at each step keeps a long run of digits from overflowing while still
            // consuming all of them. "a{0,99999999999}" thus becomes an unbounded repeat.
            if (result > regexp_unbounded) result = regexp_unbounded;
        }
        value = static_cast<int>(result);
        return true;
    }

    // --- Escapes ---
    bool parse_atom_escape(RegexpNode& atom) {
        const char32_t c = peek();
        if (c >= U'1' && c <= U'9') {
            int number = 0;
            parse_decimal(number);
            // The prescan's total is used rather than next_group_, so "\1(a)" is accepted although
            // group 1 comes later. At match time a reference to an unset group matches the empty
            // string.
            if (number > static_cast<int>(group_names_.size()))
                return fail("invalid backreference");
            atom.kind = RegexpNode::Kind::backreference;
            atom.index = number;
            return true;
        }
        if (c == U'k') {
            next();
            if (!eat(U'<')) return fail("invalid named reference");
            std::string name;
            while (peek() != U'>' && peek() != end_of_input) utf8::append(name, next());
            if (!eat(U'>')) return fail("invalid named reference");
            for (std::size_t k = 0; k < group_names_.size(); ++k) {
                // Unnamed groups are stored with an empty name, so without the check for an empty
                // one "\k<>" would refer to the first of them.
                if (!name.empty() && group_names_[k] == name) {
                    atom.kind = RegexpNode::Kind::backreference;
                    atom.index = static_cast<int>(k + 1);
                    return true;
                }
            }
            return fail("invalid named reference");
        }
        icu::UnicodeSet set;
        bool may_contain_strings = false;
        if (parse_character_class_escape(set, may_contain_strings))
            return add_class(atom, std::move(set));
        // A false result has two meanings: with error_ set the pattern is invalid; otherwise
        // nothing was consumed and the same character is tried as a character escape.
        if (error_) return false;
        char32_t character = 0;
        if (!parse_character_escape(character, false)) return false;
        set_character(atom, character);
        return true;
    }

    // \d \D \s \S \w \W \p{...} \P{...}; returns false without an error when the next
    // character starts no class escape. `may_contain_strings` is set for a property of
    // strings.
    bool parse_character_class_escape(icu::UnicodeSet& set, bool& may_contain_strings) {
        may_contain_strings = false;
        const char32_t c = peek();
        UErrorCode status = U_ZERO_ERROR;
        switch (c) {
            case U'd':
            case U'D':
                set.add(U'0', U'9');
                break;
            case U's':
            case U'S':
                set.applyPattern(
                    icu::UnicodeString(u"[\\t\\n\\v\\f\\r \\u00A0\\u1680\\u2000-\\u200A"
                                       u"\\u2028\\u2029\\u202F\\u205F\\u3000\\uFEFF]"),
                    status);
                break;
            case U'w':
            case U'W':
                set.add(U'a', U'z').add(U'A', U'Z').add(U'0', U'9').add(U'_');
                break;
            case U'p':
            case U'P':
                // The property parser does its own case closure and complement, so this case
                // returns without reaching the steps below.
                next();
                return parse_unicode_property(set, c == U'P', may_contain_strings);
            default:
                return false;
        }
        next();
        if (U_FAILURE(status)) return fail("internal class error");
        // The closure must come before the complement. Under "i", \w gains U+017F, which folds to
        // "s", and \W then leaves it out. In the other order \W would hold U+017F first, and
        // closing over case would bring in "s" itself.
        if (ignore_case_) close_over_case(set);
        if (c == U'D' || c == U'S' || c == U'W') set.complement();
        return true;
    }

    // https://tc39.es/ecma262/#prod-UnicodePropertyValueExpression, resolved through ICU
    // with the exact names ECMAScript allows.
    bool parse_unicode_property(icu::UnicodeSet& set, bool negated, bool& of_strings) {
        if (!eat(U'{')) return fail("invalid property name");
        std::string name, value;
        bool has_value = false;
        while (peek() != U'}' && peek() != end_of_input) {
            const char32_t c = next();
            // Only the first "=" separates name from value: "Script=Greek" splits into "Script"
            // and "Greek". A second one falls through to the character check and is refused.
            if (c == U'=' && !has_value) {
                has_value = true;
                continue;
            }
            if (!((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
                  (c >= U'0' && c <= U'9') || c == U'_'))
                return fail("invalid property name");
            utf8::append(has_value ? value : name, c);
        }
        if (!eat(U'}') || name.empty() || (has_value && value.empty()))
            return fail("invalid property name");
        if (!resolve_unicode_property(name,
                                      has_value ? std::optional<std::string>(value) : std::nullopt,
                                      set, of_strings))
            return fail("invalid property name");
        // https://tc39.es/ecma262/#sec-patterns-static-semantics-early-errors
        if (negated && of_strings) return fail("negated property of strings");
        // Closure before complement here too, for the same reason as with \W.
        if (ignore_case_) close_over_case(set);
        if (negated) set.complement();
        return true;
    }

    // https://tc39.es/ecma262/#prod-CharacterEscape (after the backslash).
    bool parse_character_escape(char32_t& out, bool in_class) {
        const char32_t c = next();
        switch (c) {
            case U'f':
                out = 0x0C;
                return true;
            case U'n':
                out = 0x0A;
                return true;
            case U'r':
                out = 0x0D;
                return true;
            case U't':
                out = 0x09;
                return true;
            case U'v':
                out = 0x0B;
                return true;
            case U'c': {
                const char32_t letter = next();
                if (!((letter >= U'a' && letter <= U'z') || (letter >= U'A' && letter <= U'Z')))
                    return fail("invalid control escape");
                // Keeps the low five bits, so case does not matter: "A" (65) and "a" (97) both
                // give 1, and "\cJ" gives 10, the line feed.
                out = letter % 32;
                return true;
            }
            case U'0':
                // "\0" is the null character only when no digit follows, so "\01" is an error and
                // not an octal escape.
                if (peek() >= U'0' && peek() <= U'9') return fail("invalid decimal escape");
                out = 0;
                return true;
            case U'x': {
                // The two digits are read in separate statements because their order matters.
                // "\x41" gives 4 * 16 + 1 = 65.
                const int high = hex_value(next());
                const int low = hex_value(next());
                if (high < 0 || low < 0) return fail("invalid hexadecimal escape");
                out = static_cast<char32_t>(high * 16 + low);
                return true;
            }
            case U'u':
                return parse_unicode_escape(out);
            default:
                break;
        }
        if (is_syntax_character(c) || c == U'/') {
            out = c;
            return true;
        }
        // In a class "\b" is the backspace character. Outside one it is a word boundary, which
        // parse_term takes before an escape is ever parsed.
        if (in_class && (is_class_set_reserved_punctuator(c) || c == U'b')) {
            out = c == U'b' ? 0x08 : c;
            return true;
        }
        // Other letters and symbols may not be escaped needlessly, so "\a" is an error. A
        // backslash at the end of the pattern arrives here as end_of_input.
        return fail("invalid escape");
    }

    bool parse_unicode_escape(char32_t& out) {
        if (eat(U'{')) {
            std::uint32_t value = 0;
            bool any = false;
            // An unterminated escape ends the loop as well: next() then returns end_of_input,
            // which is no hexadecimal digit.
            while (peek() != U'}') {
                const int digit = hex_value(next());
                if (digit < 0) return fail("invalid Unicode escape");
                value = value * 16 + static_cast<std::uint32_t>(digit);
                // Checked after each digit, so the value is at most 0x10FFFF before it is
                // multiplied by 16 and cannot overflow 32 bits, however many leading zeros or
                // digits follow.
                if (value > 0x10FFFF) return fail("invalid Unicode escape");
                any = true;
            }
            next();
            if (!any) return fail("invalid Unicode escape");
            out = value;
            return true;
        }
        auto four_hex = [this](std::uint32_t& value) {
            value = 0;
            for (int k = 0; k < 4; ++k) {
                const int digit = hex_value(peek());
                if (digit < 0) return false;
                next();
                value = value * 16 + static_cast<std::uint32_t>(digit);
            }
            return true;
        };
        std::uint32_t value = 0;
        if (!four_hex(value)) return fail("invalid Unicode escape");
        // A lead surrogate followed by an escaped trail surrogate is one code point.
        if (value >= 0xD800 && value <= 0xDBFF && peek() == U'\\' && peek(1) == U'u') {
            const std::size_t saved = position_;
            next(), next();
            std::uint32_t trail = 0;
            if (four_hex(trail) && trail >= 0xDC00 && trail <= 0xDFFF) {
                value = 0x10000 + ((value - 0xD800) << 10) + (trail - 0xDC00);
            } else {
                // What follows was not a trail surrogate. Going back to its backslash leaves it to
                // be parsed as an escape of its own, and the lead surrogate stands alone.
                position_ = saved;
            }
        }
        out = value;
        return true;
    }

    // --- Character classes ("v" flag) ---
    // https://tc39.es/ecma262/#prod-CharacterClass; the "[" has been read.
    // `may_contain_strings` is the class's MayContainStrings
    // (https://tc39.es/ecma262/#sec-static-semantics-maycontainstrings): a negated class
    // must not, and is never taken to.
    bool parse_class(icu::UnicodeSet& out, bool& may_contain_strings) {
        // Nested classes recurse through the operand parser, so they count towards the same limit
        // as groups.
        if (++depth_ > max_nesting) return fail("nested too deeply");
        const bool negated = eat(U'^');
        if (!parse_class_contents(out, may_contain_strings)) return false;
        if (!eat(U']')) return fail("unterminated character class");
        // The flag follows from how the class is written, not from what the set holds in the end:
        // "[^\q{ab}--\q{ab}]" is refused although the subtraction leaves nothing.
        if (negated && may_contain_strings)
            return fail("negated character class may contain strings");
        if (ignore_case_) close_over_case(out);
        if (negated) {
            out.complement();
            may_contain_strings = false;
        }
        --depth_;
        return true;
    }

    bool parse_class_contents(icu::UnicodeSet& out, bool& may_contain_strings) {
        may_contain_strings = false;
        // An empty class is valid. "[]" matches no character, and "[^]" becomes the complement of
        // the empty set, that is, any code point.
        if (peek() == U']') return true;
        icu::UnicodeSet first;
        bool first_is_range = false;
        bool first_strings = false;
        // The first operand is parsed before the kind of class is known; the two characters after
        // it decide between intersection, subtraction and union.
        if (!parse_class_set_operand_or_range(first, first_is_range, first_strings)) return false;
        const bool intersection = peek() == U'&' && peek(1) == U'&';
        const bool subtraction = peek() == U'-' && peek(1) == U'-';
        if (intersection || subtraction) {
            // A bare range cannot be an operand of "&&" or "--". "[a-z--b]" is an error, while
            // "[[a-z]--b]" is valid because the nested class is one operand.
            if (first_is_range) return fail("invalid set operation in character class");
            out = std::move(first);
            // An intersection may hold strings when every operand may; a subtraction
            // when its first operand may.
            may_contain_strings = first_strings;
            // The operator is fixed by its first use, and the loop accepts no other: "[a&&b--c]"
            // fails when the second operator is not "&&". Mixing them needs nested classes.
            const char32_t op = intersection ? U'&' : U'-';
            while (peek() != U']') {
                if (!(eat(op) && eat(op))) return fail("invalid set operation in character class");
                // Refuses "&&&", which would otherwise read as "&&" followed by a literal "&".
                if (op == U'&' && peek() == U'&')
                    return fail("invalid set operation in character class");
                icu::UnicodeSet operand;
                bool is_range = false;
                bool operand_strings = false;
                if (!parse_class_set_operand_or_range(operand, is_range, operand_strings))
                    return false;
                if (is_range) return fail("invalid set operation in character class");
                if (intersection) {
                    out.retainAll(operand);
                    may_contain_strings = may_contain_strings && operand_strings;
                } else {
                    out.removeAll(operand);
                }
            }
            return true;
        }
        // A union may hold strings when any operand may.
        out.addAll(first);
        may_contain_strings = first_strings;
        while (peek() != U']') {
            if (peek() == end_of_input) return fail("unterminated character class");
            // A set operator after the members of a union is an error, as in "[ab&&c]", where "a"
            // and "b" already form a union.
            if ((peek() == U'&' && peek(1) == U'&') || (peek() == U'-' && peek(1) == U'-'))
                return fail("invalid set operation in character class");
            icu::UnicodeSet operand;
            bool is_range = false;
            bool operand_strings = false;
            if (!parse_class_set_operand_or_range(operand, is_range, operand_strings)) return false;
            out.addAll(operand);
            may_contain_strings = may_contain_strings || operand_strings;
        }
        return true;
    }

    // ClassSetOperand, or a ClassSetRange when `is_range` comes back true.
    bool parse_class_set_operand_or_range(icu::UnicodeSet& out, bool& is_range,
                                          bool& may_contain_strings) {
        is_range = false;
        may_contain_strings = false;
        const char32_t c = peek();
        if (c == end_of_input) return fail("unterminated character class");
        if (c == U'[') {
            next();
            return parse_class(out, may_contain_strings);
        }
        if (c == U'\\') {
            const std::size_t saved = position_;
            next();
            // A class escape is a complete operand and returns before the range check. In "[\d-x]"
            // the "-" is then met as an operand of its own and refused.
            if (parse_character_class_escape(out, may_contain_strings)) return true;
            if (error_) return false;
            if (eat(U'q')) return parse_class_string_disjunction(out, may_contain_strings);
            // Neither a class escape nor "\q", so the backslash is given back:
            // parse_class_set_character expects to read it itself.
            position_ = saved;
        }
        char32_t low = 0;
        if (!parse_class_set_character(low)) return false;
        // A single "-" makes a range, while "--" is the subtraction operator and is left for
        // parse_class_contents.
        if (peek() == U'-' && peek(1) != U'-') {
            next();
            char32_t high = 0;
            if (!parse_class_set_character(high)) return false;
            if (high < low) return fail("range out of order in character class");
            out.add(static_cast<UChar32>(low), static_cast<UChar32>(high));
            if (ignore_case_) close_over_case(out);
            is_range = true;
            return true;
        }
        out.add(static_cast<UChar32>(low));
        // Each operand is closed over case before the set operations see it. Under "i", "k"
        // becomes "k", "K" and U+212A, so "[\w--k]" removes all three. Were only "k" removed,
        // closing the finished class over case would bring it back through "K".
        if (ignore_case_) close_over_case(out);
        return true;
    }

    // https://tc39.es/ecma262/#prod-ClassStringDisjunction: \q{abc|d|}, valid only in a
    // "v" flag class. It may contain strings when one of its strings is empty or longer
    // than one code point.
    bool parse_class_string_disjunction(icu::UnicodeSet& out, bool& may_contain_strings) {
        if (!eat(U'{')) return fail("invalid escape");
        while (true) {
            icu::UnicodeString text;
            std::size_t length = 0;
            while (peek() != U'|' && peek() != U'}') {
                if (peek() == end_of_input) return fail("unterminated class string disjunction");
                char32_t c = 0;
                if (!parse_class_set_character(c)) return false;
                text.append(static_cast<UChar32>(c));
                ++length;
            }
            // A one-character alternative goes in as a code point and so can also take part in set
            // operations with ordinary members. An empty alternative, as in "\q{a|}", is added as
            // the empty string and makes the class one that may contain strings.
            if (length == 1)
                out.add(text.char32At(0));
            else
                out.add(text);
            if (length != 1) may_contain_strings = true;
            if (eat(U'}')) break;
            next();  // "|"
        }
        if (ignore_case_) close_over_case(out);
        return true;
    }

    // https://tc39.es/ecma262/#prod-ClassSetCharacter
    bool parse_class_set_character(char32_t& out) {
        const char32_t c = peek();
        if (c == U'\\') {
            next();
            return parse_character_escape(out, true);
        }
        // Catches a doubled punctuator where a member should start, as in "[&&a]". An escaped one
        // has already returned above, so "[\&\&]" is fine.
        if (is_double_punctuator_character(c) && peek(1) == c)
            return fail("invalid set operation in character class");
        if (c == end_of_input || is_class_set_syntax_character(c))
            return fail("invalid character in character class");
        out = next();
        return true;
    }

    // Under "i", single code points are closed over simple case folding and the class's
    // strings are kept simply case-folded (the matcher folds the input to compare).
    // Full case folding's strings (U+00DF to "ss") play no part in ECMAScript.
    static void close_over_case(icu::UnicodeSet& set) {
        // The strings are folded and set aside first, because the call to removeAllStrings() below
        // clears the set's own strings together with those that closeOver() adds. Strings that
        // differ only in case merge: "\q{AB|ab}" keeps just "ab". Running this again on a closed
        // set, as happens with nested classes, changes nothing.
        std::vector<icu::UnicodeString> strings;
        if (set.hasStrings()) {
            icu::UnicodeSetIterator it(set);
            it.skipToStrings();
            while (it.next()) {
                if (!it.isString()) continue;
                icu::UnicodeString folded;
                const icu::UnicodeString& text = it.getString();
                for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
                    folded.append(u_foldCase(text.char32At(i), U_FOLD_CASE_DEFAULT));
                strings.push_back(std::move(folded));
            }
        }
        set.closeOver(USET_CASE_INSENSITIVE);
        set.removeAllStrings();
        for (const icu::UnicodeString& text : strings) set.add(text);
    }

    std::string_view source_;
    // A byte offset into source_, advanced by next(). The only backward moves restore a saved
    // value, after a failed surrogate pair and after an unrecognised escape in a class.
    std::size_t position_ = 0;
    bool ignore_case_;
    RegexpProgram& program_;
    std::vector<std::string> group_names_;  // group k + 1's name, or empty
    // The number the next capturing group will get. It starts at 1 because index 0 stands for the
    // whole match.
    int next_group_ = 1;
    // Levels currently open, counting disjunctions and character classes together; compared with
    // max_nesting.
    int depth_ = 0;
    // Holds a value as soon as anything has failed. parse() decides by this and not by the results
    // of the single methods.
    std::optional<std::string> error_;
};

}  // namespace

// The returned tree refers to classes by their index in `program`, so it is only meaningful
// together with that same object. On failure `program` may already hold some classes and should be
// discarded.
std::expected<RegexpNode, ParseError> parse_regexp(std::string_view source, bool ignore_case,
                                                   RegexpProgram& program) {
    return RegexpParser(source, ignore_case, program).parse();
}

// Builds the program in stages: the parser fills in the sets and the capture count, then
// compile_regexp works from the tree. The program is attached to a Regexp only after both succeed,
// so a failure drops it whole and no caller sees a partial one.
std::expected<Regexp, ParseError> Regexp::compile(std::string_view source, bool ignore_case) {
    auto program = std::make_shared<RegexpProgram>();
    // Stored in the program as well as passed to the parser, because the matcher reads it for word
    // boundaries and for classes with strings.
    program->ignore_case = ignore_case;
    auto root = parse_regexp(source, ignore_case, *program);
    if (!root) return std::unexpected(std::move(root.error()));
    if (!compile_regexp(*root, *program))
        return std::unexpected(ParseError{"invalid regular expression: too large"});
    Regexp regexp;
    regexp.program_ = std::move(program);
    return regexp;
}

// Counts the groups without the whole match. exec fills a caller's span only if it has room for 2
// * (capture_count() + 1) values. An object without a program reports 0, and its exec finds no
// match.
std::size_t Regexp::capture_count() const noexcept {
    return program_ ? program_->capture_count : 0;
}

}  // namespace tallowick::url::pattern
