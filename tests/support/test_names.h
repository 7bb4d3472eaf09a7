#pragma once
// Readable names for parameterised GoogleTest cases. GoogleTest accepts only ASCII
// letters, digits and "_" in a parameter's name and wants the names of one suite to
// differ, so `test_name` keeps the letters and digits of any text, turns every other run
// of bytes into one "_", shortens it, and puts the case's index in front of it.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowick::test_support {

inline constexpr std::size_t kMaxTestNameText = 48;

// "0_https_example_com_a_b" for case 0 with text "https://example.com/a b".
[[nodiscard]] inline std::string test_name(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    name += '_';
    const std::size_t start = name.size();
    bool gap = false;
    for (const char c : text) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) {
            gap = true;
            continue;
        }
        if (gap && name.size() > start) name += '_';
        gap = false;
        name += c;
        if (name.size() - start >= kMaxTestNameText) break;
    }
    if (name.size() == start) name += "empty";
    return name;
}

}  // namespace tallowick::test_support
