// Compiles a regular expression's syntax tree into a program for the matcher in
// regexp_matcher.cpp: a backtracking machine's instructions, with lookbehind bodies
// compiled to match right to left.

#include <algorithm>
#include <vector>

#include "regexp_syntax.h"

namespace tallowick::url::pattern {
namespace {

constexpr std::size_t max_program_size = 100'000;

// Whether `node` can match without consuming anything. A quantified atom that cannot
// needs no empty-iteration check, which also keeps the backtracking state smaller.
bool can_match_empty(const RegexpNode& node, const RegexpProgram& program) {
    switch (node.kind) {
        case RegexpNode::Kind::character:
        case RegexpNode::Kind::character_class:
        case RegexpNode::Kind::any:
            return false;
        case RegexpNode::Kind::string_class:
            return program.string_classes[static_cast<std::size_t>(node.index)].has_empty;
        case RegexpNode::Kind::sequence:
            return std::ranges::all_of(node.children, [&](const RegexpNode& child) {
                return can_match_empty(child, program);
            });
        case RegexpNode::Kind::alternation:
            return std::ranges::any_of(node.children, [&](const RegexpNode& child) {
                return can_match_empty(child, program);
            });
        case RegexpNode::Kind::group:
            return can_match_empty(node.children[0], program);
        case RegexpNode::Kind::repeat:
            return node.min == 0 || can_match_empty(node.children[0], program);
        case RegexpNode::Kind::empty:
        case RegexpNode::Kind::assert_begin:
        case RegexpNode::Kind::assert_end:
        case RegexpNode::Kind::word_boundary:
        case RegexpNode::Kind::not_word_boundary:
        case RegexpNode::Kind::look:
        case RegexpNode::Kind::backreference:
            return true;
    }
    return true;
}

class RegexpCompiler {
public:
    explicit RegexpCompiler(RegexpProgram& program) : program_(program) {}

    bool compile(const RegexpNode& root) {
        emit({RegexpOp::save, 0, 0, 0, 0});
        if (!emit_node(root, false)) return false;
        emit({RegexpOp::save, 0, 1, 0, 0});
        emit({RegexpOp::match, 0, 0, 0, 0});
        return !too_large_;
    }

private:
    std::int32_t here() const { return static_cast<std::int32_t>(program_.code.size()); }
    void emit(RegexpInst inst) {
        if (program_.code.size() >= max_program_size) {
            too_large_ = true;
            return;
        }
        program_.code.push_back(inst);
        // Branch points outside lookarounds may be memoised (see regexp_matcher.cpp).
        const bool memoisable = inst.op == RegexpOp::split && look_depth_ == 0;
        program_.memo_slots.push_back(
            memoisable ? static_cast<std::int32_t>(program_.memo_slot_count++) : -1);
    }
    void patch_x(std::int32_t at, std::int32_t target) {
        if (!too_large_) program_.code[static_cast<std::size_t>(at)].x = target;
    }
    void patch_y(std::int32_t at, std::int32_t target) {
        if (!too_large_) program_.code[static_cast<std::size_t>(at)].y = target;
    }

    bool emit_node(const RegexpNode& node, bool backward) {
        if (too_large_) return false;
        const std::uint8_t direction = backward ? RegexpInstFlag::backward : 0;
        switch (node.kind) {
            case RegexpNode::Kind::empty:
                return true;
            case RegexpNode::Kind::character:
                emit({program_.ignore_case ? RegexpOp::character_folded : RegexpOp::character,
                      direction, 0, 0, node.character});
                return true;
            case RegexpNode::Kind::character_class:
                emit({RegexpOp::character_class, direction, node.index, 0, 0});
                return true;
            case RegexpNode::Kind::string_class:
                emit({RegexpOp::string_class, direction, node.index, 0, 0});
                return true;
            case RegexpNode::Kind::any:
                emit({RegexpOp::any, direction, 0, 0, 0});
                return true;
            case RegexpNode::Kind::assert_begin:
                emit({RegexpOp::assert_begin, 0, 0, 0, 0});
                return true;
            case RegexpNode::Kind::assert_end:
                emit({RegexpOp::assert_end, 0, 0, 0, 0});
                return true;
            case RegexpNode::Kind::word_boundary:
                emit({RegexpOp::word_boundary, 0, 0, 0, 0});
                return true;
            case RegexpNode::Kind::not_word_boundary:
                emit({RegexpOp::not_word_boundary, 0, 0, 0, 0});
                return true;
            case RegexpNode::Kind::backreference:
                program_.has_backreferences = true;
                emit({RegexpOp::backreference,
                      static_cast<std::uint8_t>(
                          direction | (program_.ignore_case ? RegexpInstFlag::ignore_case : 0)),
                      node.index, 0, 0});
                return true;
            case RegexpNode::Kind::sequence:
                // Inside a lookbehind the terms are matched right to left.
                if (backward) {
                    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
                        if (!emit_node(*it, backward)) return false;
                } else {
                    for (const RegexpNode& child : node.children)
                        if (!emit_node(child, backward)) return false;
                }
                return true;
            case RegexpNode::Kind::alternation: {
                std::vector<std::int32_t> jumps_to_end;
                for (std::size_t k = 0; k < node.children.size(); ++k) {
                    const bool last = k + 1 == node.children.size();
                    std::int32_t split = -1;
                    if (!last) {
                        split = here();
                        emit({RegexpOp::split, 0, split + 1, 0, 0});
                    }
                    if (!emit_node(node.children[k], backward)) return false;
                    if (!last) {
                        jumps_to_end.push_back(here());
                        emit({RegexpOp::jump, 0, 0, 0, 0});
                        patch_y(split, here());
                    }
                }
                for (std::int32_t jump : jumps_to_end) patch_x(jump, here());
                return true;
            }
            case RegexpNode::Kind::group: {
                if (node.index < 0) return emit_node(node.children[0], backward);
                const std::int32_t open = 2 * node.index, close = open + 1;
                emit({RegexpOp::save, 0, backward ? close : open, 0, 0});
                if (!emit_node(node.children[0], backward)) return false;
                emit({RegexpOp::save, 0, backward ? open : close, 0, 0});
                return true;
            }
            case RegexpNode::Kind::look: {
                const std::int32_t look = here();
                emit({RegexpOp::look,
                      node.negate ? std::uint8_t{RegexpInstFlag::negate} : std::uint8_t{0}, 0, 0,
                      0});
                ++look_depth_;
                if (!emit_node(node.children[0], node.behind)) return false;
                emit({RegexpOp::match, 0, 0, 0, 0});
                --look_depth_;
                patch_y(look, here());
                return true;
            }
            case RegexpNode::Kind::repeat:
                return emit_repeat(node, backward);
        }
        return false;
    }

    // https://tc39.es/ecma262/#sec-runtime-semantics-repeatmatcher-abstract-operation:
    // captures inside the atom are cleared at each iteration, and once the minimum is
    // reached an iteration that consumes nothing fails (checked only for an atom that
    // can match the empty string).
    bool emit_repeat(const RegexpNode& node, bool backward) {
        const RegexpNode& atom = node.children[0];
        const std::int32_t first_slot = 2 * node.first_group, end_slot = 2 * node.group_end;
        auto emit_iteration_start = [&] {
            if (end_slot > first_slot) emit({RegexpOp::reset_captures, 0, first_slot, end_slot, 0});
        };
        if (node.max == 0) return true;
        for (int k = 0; k < node.min; ++k) {
            emit_iteration_start();
            if (!emit_node(atom, backward)) return false;
        }
        if (node.max == node.min) return true;
        const bool check_progress = can_match_empty(atom, program_);
        const auto mark =
            check_progress ? static_cast<std::int32_t>(program_.mark_count++) : std::int32_t{-1};
        auto emit_set_mark = [&] {
            if (check_progress) emit({RegexpOp::set_mark, 0, mark, 0, 0});
        };
        auto emit_check_progress = [&] {
            if (check_progress) emit({RegexpOp::check_progress, 0, mark, 0, 0});
        };
        if (node.max == regexp_unbounded) {
            const std::int32_t loop = here();
            emit({RegexpOp::split, 0, 0, 0, 0});
            const std::int32_t body = here();
            emit_set_mark();
            emit_iteration_start();
            if (!emit_node(atom, backward)) return false;
            emit_check_progress();
            emit({RegexpOp::jump, 0, loop, 0, 0});
            const std::int32_t exit = here();
            patch_x(loop, node.greedy ? body : exit);
            patch_y(loop, node.greedy ? exit : body);
            return !too_large_;
        }
        std::vector<std::int32_t> splits;
        for (int k = node.min; k < node.max; ++k) {
            const std::int32_t split = here();
            splits.push_back(split);
            emit({RegexpOp::split, 0, 0, 0, 0});
            patch_x(split, split + 1);
            emit_set_mark();
            emit_iteration_start();
            if (!emit_node(atom, backward)) return false;
            emit_check_progress();
            if (too_large_) return false;
        }
        const std::int32_t exit = here();
        for (std::int32_t split : splits) {
            if (node.greedy) {
                patch_y(split, exit);
            } else {
                patch_y(split, split + 1);
                patch_x(split, exit);
            }
        }
        return !too_large_;
    }

    RegexpProgram& program_;
    bool too_large_ = false;
    int look_depth_ = 0;
};

}  // namespace

bool compile_regexp(const RegexpNode& root, RegexpProgram& program) {
    return RegexpCompiler(program).compile(root);
}

}  // namespace tallowick::url::pattern
